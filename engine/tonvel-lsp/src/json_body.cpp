/*
 * Parses a message body into JSON with a limit on nesting, and writes JSON back as compact text.
 * parse_body runs the library's SAX parser over the body into DepthCappedBuilder. That builder
 * passes every event on to the library's tree builder and counts the arrays and objects that are
 * open; a false return from any event stops the parse. A body that fails to parse comes back as
 * null rather than as an exception.
 */
#include "tonvel_lsp/json_body.hpp"

#include <nlohmann/json.hpp>

namespace tonvel_lsp {
namespace {

using json = nlohmann::json;

// Builds the value through the library's own tree builder and stops the
// parse as soon as arrays and objects nest deeper than kMaxJsonDepth.
class DepthCappedBuilder {
 public:
  // Exceptions are off, so a syntax error reaches parse_error, which returns false instead of
  // throwing.
  explicit DepthCappedBuilder(json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
  bool key(json::string_t& k) { return dom_.key(k); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    return dom_.parse_error(position, token, e);
  }

 private:
  // The count rises even past the cap; the parse stops at once, so no end call has to undo it.
  bool deeper() { return ++depth_ <= kMaxJsonDepth; }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t depth_ = 0;
};

}  // namespace

json parse_body(std::string_view body) {
  json result;
  DepthCappedBuilder builder(result);
  // Strict, so text after the value fails the parse; the last argument leaves comments as errors.
  const bool ok = json::sax_parse(body, &builder, json::input_format_t::json, true, false);
  // Any unreadable or too deep body becomes null, which handlers see as a message that is not an
  // object.
  if (!ok || result.is_discarded()) return json();
  return result;
}

std::string compact_text(const json& value) {
  // Replace mode puts U+FFFD in place of invalid UTF-8 instead of throwing; -1 means no
  // indentation or line breaks.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tonvel_lsp

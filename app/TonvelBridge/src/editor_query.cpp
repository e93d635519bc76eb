#include "tonvel_bridge/editor_query.hpp"

#include <array>

#include "tonvel_bridge/json_readers.hpp"

namespace tonvel_bridge {

using namespace json;

std::expected<CompletionItem, std::string> read_completion_item(JsonValue v) {
  using C = CompletionItem;
  static constexpr std::array fields{
      required_field<&C::label, read_string>("label"),
      required_field<&C::kind, read_string>("kind"),
      optional_field<&C::detail, read_string>("detail"),
      optional_field<&C::doc, read_string>("doc"),
      optional_field<&C::insert, read_string>("insert"),
      required_field<&C::replace_start, read_i64>("replace_start"),
      required_field<&C::replace_end, read_i64>("replace_end"),
  };
  return read_record(v, "CompletionItem", fields);
}

std::expected<HoverInfo, std::string> read_hover_info(JsonValue v) {
  static constexpr std::array fields{
      required_field<&HoverInfo::start, read_i64>("start"),
      required_field<&HoverInfo::end, read_i64>("end"),
      required_field<&HoverInfo::markdown, read_string>("markdown"),
  };
  return read_record(v, "HoverInfo", fields);
}

std::expected<SourceLocation, std::string> read_source_location(JsonValue v) {
  static constexpr std::array fields{
      required_field<&SourceLocation::file, read_string>("file"),
      required_field<&SourceLocation::start, read_i64>("start"),
      required_field<&SourceLocation::end, read_i64>("end"),
  };
  return read_record(v, "SourceLocation", fields);
}

std::expected<DocumentSymbol, std::string> read_document_symbol(JsonValue v) {
  using S = DocumentSymbol;
  static constexpr std::array fields{
      required_field<&S::name, read_string>("name"),
      required_field<&S::kind, read_string>("kind"),
      optional_field<&S::detail, read_string>("detail"),
      required_field<&S::start, read_i64>("start"),
      required_field<&S::end, read_i64>("end"),
      required_field<&S::children, read_list<read_document_symbol>>("children"),
  };
  return read_record(v, "DocumentSymbol", fields);
}

std::expected<SignatureInfo, std::string> read_signature_info(JsonValue v) {
  using S = SignatureInfo;
  static constexpr std::array fields{
      required_field<&S::label, read_string>("label"),
      optional_field<&S::doc, read_string>("doc"),
      required_field<&S::parameters, read_list<read_string>>("parameters"),
      required_field<&S::active_parameter, read_i64>("active_parameter"),
  };
  return read_record(v, "SignatureInfo", fields);
}

}  // namespace tonvel_bridge

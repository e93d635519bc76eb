/*
 * Describes five editor answer records as constexpr field tables, each tying a JSON key to a
 * member and a reader. One table drives three jobs at once: reading a record through rows derived
 * from it, writing it with `field::write`, and hashing it with `field::hash`. Adding or removing
 * an entry therefore changes reading, writing and hashing together. Each `read_*` function names
 * its record for `read_record`, and those names presumably appear in its failure messages.
 */
#include "tonvel_bridge/editor_query.hpp"

#include <array>

#include "record_fields.hpp"

namespace tonvel_bridge {

using namespace json;

using C = CompletionItem;
// Entries are marked required or optional. The replace range is read as 64-bit integers.
constexpr std::array kCompletionItemFields{
    field::required<&C::label, read_string>("label"),
    field::required<&C::kind, read_string>("kind"),
    field::optional<&C::detail, read_string>("detail"),
    field::optional<&C::doc, read_string>("doc"),
    field::optional<&C::insert, read_string>("insert"),
    field::required<&C::replace_start, read_i64>("replace_start"),
    field::required<&C::replace_end, read_i64>("replace_end"),
};
// The rows are derived from the field table at compile time and are what `read_record` consumes.
constexpr auto kCompletionItemRows = field::rows(kCompletionItemFields);

std::expected<CompletionItem, std::string> read_completion_item(JsonValue v) {
  return read_record(v, "CompletionItem", kCompletionItemRows);
}

// The hover span's start and end are required, along with its markdown text.
constexpr std::array kHoverInfoFields{
    field::required<&HoverInfo::start, read_i64>("start"),
    field::required<&HoverInfo::end, read_i64>("end"),
    field::required<&HoverInfo::markdown, read_string>("markdown"),
};
constexpr auto kHoverInfoRows = field::rows(kHoverInfoFields);

std::expected<HoverInfo, std::string> read_hover_info(JsonValue v) {
  return read_record(v, "HoverInfo", kHoverInfoRows);
}

constexpr std::array kSourceLocationFields{
    field::required<&SourceLocation::file, read_string>("file"),
    field::required<&SourceLocation::start, read_i64>("start"),
    field::required<&SourceLocation::end, read_i64>("end"),
};
constexpr auto kSourceLocationRows = field::rows(kSourceLocationFields);

std::expected<SourceLocation, std::string> read_source_location(JsonValue v) {
  return read_record(v, "SourceLocation", kSourceLocationRows);
}

using S = DocumentSymbol;
// `children` is read with `read_document_symbol` itself, so nested symbols decode to whatever
// depth the JSON holds.
constexpr std::array kDocumentSymbolFields{
    field::required<&S::name, read_string>("name"),
    field::required<&S::kind, read_string>("kind"),
    field::optional<&S::detail, read_string>("detail"),
    field::required<&S::start, read_i64>("start"),
    field::required<&S::end, read_i64>("end"),
    field::required<&S::children, read_list<read_document_symbol>>("children"),
};
constexpr auto kDocumentSymbolRows = field::rows(kDocumentSymbolFields);

std::expected<DocumentSymbol, std::string> read_document_symbol(JsonValue v) {
  return read_record(v, "DocumentSymbol", kDocumentSymbolRows);
}

using Sg = SignatureInfo;
// The parameters are a list of strings, and `active_parameter` is read as a 64-bit integer.
constexpr std::array kSignatureInfoFields{
    field::required<&Sg::label, read_string>("label"),
    field::optional<&Sg::doc, read_string>("doc"),
    field::required<&Sg::parameters, read_list<read_string>>("parameters"),
    field::required<&Sg::active_parameter, read_i64>("active_parameter"),
};
constexpr auto kSignatureInfoRows = field::rows(kSignatureInfoFields);

std::expected<SignatureInfo, std::string> read_signature_info(JsonValue v) {
  return read_record(v, "SignatureInfo", kSignatureInfoRows);
}

// Writing walks the field tables rather than the derived rows.
void write_json(JsonWriter& w, const CompletionItem& r) { field::write(w, r, kCompletionItemFields); }
void write_json(JsonWriter& w, const HoverInfo& r) { field::write(w, r, kHoverInfoFields); }
void write_json(JsonWriter& w, const SourceLocation& r) { field::write(w, r, kSourceLocationFields); }
void write_json(JsonWriter& w, const DocumentSymbol& r) { field::write(w, r, kDocumentSymbolFields); }
void write_json(JsonWriter& w, const SignatureInfo& r) { field::write(w, r, kSignatureInfoFields); }

// Hashing covers the same fields as the tables, so records that are equal in every listed field
// hash alike.
std::size_t hash_value(const CompletionItem& r) { return field::hash(r, kCompletionItemFields); }
std::size_t hash_value(const HoverInfo& r) { return field::hash(r, kHoverInfoFields); }
std::size_t hash_value(const SourceLocation& r) { return field::hash(r, kSourceLocationFields); }
std::size_t hash_value(const DocumentSymbol& r) { return field::hash(r, kDocumentSymbolFields); }
std::size_t hash_value(const SignatureInfo& r) { return field::hash(r, kSignatureInfoFields); }

}  // namespace tonvel_bridge

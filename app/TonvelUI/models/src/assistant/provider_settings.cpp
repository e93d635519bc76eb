/*
 * Holds which assistant provider to use, its base URL and its model, and fills an unset URL or
 * model from the kind's defaults. It derives the host and whether the URL points at this computer.
 * It round-trips through a JSON object with the keys baseURL, kind and model.
 */
#include "tonvel_ui/models/assistant/provider_settings.hpp"

#include <QUrl>

#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::models {
namespace {

// StrictMode makes malformed text an invalid URL.
QUrl strict_url(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

}  // namespace

ProviderSettings::ProviderSettings(core::AssistantProviderKind kind_, std::optional<std::string> base_url_,
                                   std::optional<std::string> model_)
    : kind(kind_),
      base_url(base_url_ ? std::move(*base_url_) : std::string(core::provider_kind_info(kind_).default_base_url)),
      model(model_ ? std::move(*model_) : std::string(core::provider_kind_info(kind_).default_model)) {}

std::string ProviderSettings::host() const {
  const QUrl url = strict_url(base_url);
  // An address that does not parse, or has no host, is returned as written, so callers always get
  // some text.
  if (!url.isValid() || url.host().isEmpty()) return base_url;
  return url.host().toLower().toStdString();
}

bool ProviderSettings::is_on_this_mac() const {
  const QUrl url = strict_url(base_url);
  // A URL with user info never counts as local, even with a loopback host.
  return url.isValid() && url.userInfo().isEmpty() && is_loopback_host(url.host());
}

std::string ProviderSettings::json() const {
  using Object = core::JSONValue::Object;
  return core::JSONValue(Object{{"baseURL", base_url},
                                {"kind", core::provider_kind_info(kind).raw_value},
                                {"model", model}})
      .text();
}

// Any missing key, non-string value or unknown kind gives nullopt; no field falls back to a
// default.
std::optional<ProviderSettings> ProviderSettings::from_json(std::string_view text) {
  const auto value = core::JSONValue::parse(text);
  if (!value) return std::nullopt;
  const core::JSONValue* kind = value->member("kind");
  const core::JSONValue* base_url = value->member("baseURL");
  const core::JSONValue* model = value->member("model");
  if (kind == nullptr || base_url == nullptr || model == nullptr) return std::nullopt;
  auto raw = kind->string_value();
  auto address = base_url->string_value();
  auto name = model->string_value();
  if (!raw || !address || !name) return std::nullopt;
  const auto parsed_kind = core::provider_kind_from_raw(*raw);
  if (!parsed_kind) return std::nullopt;
  return ProviderSettings(*parsed_kind, std::move(*address), std::move(*name));
}

bool is_loopback_host(const QString& host) {
  const QString lower = host.toLower();
  // Only these exact names match, case-insensitively; other loopback addresses or aliases are
  // treated as remote.
  return lower == u"localhost" || lower == u"127.0.0.1" || lower == u"::1" || lower == u"[::1]";
}

}  // namespace tonvel_ui::models

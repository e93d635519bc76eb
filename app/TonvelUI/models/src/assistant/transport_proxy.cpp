/*
 * Requests to a loopback host skip every proxy; all other hosts use Qt's system proxy choice.
 */
#include "assistant/transport_proxy.hpp"

#include "tonvel_ui/models/assistant/provider_settings.hpp"

namespace tonvel_ui::models {

QList<QNetworkProxy> transport_proxies(const QNetworkProxyQuery& query) {
  if (is_loopback_host(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
  return QNetworkProxyFactory::systemProxyForQuery(query);
}

}  // namespace tonvel_ui::models

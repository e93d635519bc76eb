#pragma once
// Which proxy a provider request goes through: none for this computer,
// the system's choice for any other host.

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace tonvel_ui::models {

QList<QNetworkProxy> transport_proxies(const QNetworkProxyQuery& query);

class TransportProxyFactory final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return transport_proxies(query); }
};

}  // namespace tonvel_ui::models

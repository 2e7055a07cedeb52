#include "ranking/RankingClient.h"

#include <chrono>

#include "platform/net/ServicePort.h"
#include "platform/net/TcpSend.h"

void SubmitScore(const SendRecord& record, const RankingEndpoint& endpoint) {
    using std::chrono::seconds;
    uint16_t port = endpoint.port != 0 ? endpoint.port : net::ServicePort("http", "tcp", 80);
    net::SendOnce(endpoint.rankingHost, port, BuildSubmitRequest(record, endpoint.rankingScript), seconds(5),
                  seconds(2));
}

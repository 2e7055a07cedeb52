#pragma once

// The ranking's HTTP server: takes the game's score posts and serves the ranking page. Requests
// may end their head lines with bare line feeds; each connection carries one request, which
// must arrive within 10 seconds and a few kilobytes.

#include <httplib.h>

#include "ranking/server/RankingStore.h"

namespace rankingserver {

class RankingServer : public httplib::Server {
public:
    explicit RankingServer(RankingStore& store);

private:
    bool process_and_close_socket(socket_t sock) override;
    RankingStore& store_;
};

}  // namespace rankingserver

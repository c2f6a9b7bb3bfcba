#pragma once

namespace kest::server {
class Call;
}

namespace kest::test {

// A jewel of a kind it takes in every worn piece's open socket.
void FillSockets(server::Call& call);

}  // namespace kest::test

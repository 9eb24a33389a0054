// Looking up the address of the game's web server without being held by it: the
// system's lookup blocks for as long as the name servers take (many seconds
// when none answers), so it runs on a thread of its own and the exchange stops
// waiting for it at once when its stop flag is set or its deadline passes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <netdb.h>

namespace vorrak::http {

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// A blocking lookup with getaddrinfo's contract: 0 and a list to be freed with
// freeaddrinfo, or an error code.
using BlockingLookup = std::function<int(char const* host, char const* service, addrinfo const* hints, addrinfo** found)>;

// The stream-socket addresses of host:port. A numeric address is taken as it
// is. A name is looked up by `lookup` on a thread that the wait does not own:
// the wait ends when the lookup answers, when `stop` (if given) becomes true or
// when `deadline` passes, whichever comes first; no addresses then.
//
// Why that thread is not joined: the system's lookup cannot be interrupted, and
// joining it would hold the exchange (and the program's exit) for as long as
// the name servers take, which is what the stop flag and the deadline are there
// to prevent. The thread therefore owns everything it touches, through one
// shared block (the host, the hints, its copy of `lookup`, the result and the
// signal of its end); the wait keeps its own share and lets go of it when it
// stops waiting, and the thread frees the block and any late result when it
// ends. It touches nothing else of the game (it never logs), so a lookup still
// running when the program ends uses no memory that the exit frees.
AddressList lookUpAddresses(std::string const& host, uint16_t port, std::atomic<bool> const* stop,
                            std::chrono::steady_clock::time_point deadline, BlockingLookup const& lookup = ::getaddrinfo);

}  // namespace vorrak::http

#pragma once
// Host name look-up that a stop breaks off at once, so that a worker never
// outlives a pause, a kill or the program's end while a name server is silent.

#include <sys/socket.h>

#include <string>
#include <vector>

namespace platform {
class Event;
}

struct LookedUpAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;  // AF_INET or AF_INET6
};

enum class LookupEnd { Found, NotFound, Stopped };

// Address literals of either family are taken as they stand; a name is looked
// up for both families (hosts file, then the name servers of the resolver
// configuration; HALVO_DNS_SERVERS, "IP:PORT,..." replaces the servers). Ends
// Stopped as soon as stop is set, NotFound after timeoutMs (0: no limit).
LookupEnd LookUpHost(const std::string& host, const platform::Event* stop, int timeoutMs,
                     std::vector<LookedUpAddress>& out);

#pragma once
// What a scripted server saw on one accepted connection.

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ConnectionRecord {
    std::string received;            // every byte the client sent on the control connection
    std::vector<std::string> reads;  // the result of each read step, in order
    std::string dataReceived;        // every byte received on data connections
    int dataConnections = 0;         // data connections accepted or made
    int dataPort = 0;                // port of the last PASV listener
    std::string portLine;            // the last PORT command read
    bool clientClosed = false;       // the client closed its side (seen by a read)
    bool finished = false;           // the script has ended
    std::vector<std::string> errors;
};

// Receives a connection's updates; the scripted server serialises them.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Update(int index, const std::function<void(ConnectionRecord&)>& change) = 0;
};

}  // namespace testsupport

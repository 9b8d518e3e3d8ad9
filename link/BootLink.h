#pragma once
// What the boot-loader download needs from a link: open, close, send one
// record, and be told the one reply byte that answers it. The serial/UDP
// component implements it; tests put a scripted link in its place.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TBootLink {
public:
    // byte: the reply; timedOut: none came in time (byte is then 0).
    using TReplyHandler = std::function<void(uint8_t byte, bool timedOut)>;

    virtual ~TBootLink() = default;
    // Result: the link is open.
    virtual bool Open() = 0;
    // After a failed Open: the port or address and why, for the message.
    struct TFailure {
        std::string Where, Why;
    };
    virtual TFailure OpenFailure() const { return {}; }
    // Harmless on a closed link.
    virtual void Close() = 0;
    // Sends exactly these bytes, nothing added. Result: all were accepted.
    virtual bool Send(std::string_view bytes) = 0;
    // Calls done once, from the event loop or at once when a reply is
    // already waiting, with the next reply byte or with the time-out.
    virtual void ExpectReply(TReplyHandler done) = 0;
};

#pragma once
// The boot-loader download: records go out one at a time over a link, each
// only after the target acknowledged the one before (6); 21 means the target
// saw a checksum error, anything else or silence stops too. It runs on the
// link's replies and the event loop, so the window stays live meanwhile.

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TBootLink;

// The status texts of the download.
QString BootStatusForReply(uint8_t byte, bool timedOut);

class TBootDownload : public QObject {
    Q_OBJECT
public:
    static constexpr uint8_t Ack = 6;
    static constexpr uint8_t Nak = 21;

    explicit TBootDownload(TBootLink& link, QObject* parent = nullptr);
    ~TBootDownload() override;

    // Opens the link and sends the records; the link is closed at the end.
    // Ignored while one runs.
    void Start(std::vector<std::string> records);
    bool Running() const { return running_; }

signals:
    // count records have been sent.
    void Sent(int count);
    // The end: the status text, and whether it is an error.
    void Finished(const QString& status, bool error);

private:
    void SendNext();
    void Replied(uint8_t byte, bool timedOut);
    void Finish(const QString& status, bool error);

    TBootLink& link_;
    std::vector<std::string> records_;
    size_t next_ = 0;
    bool running_ = false;
    bool insideExpect_ = false;
};

#include "app/download/BootDownload.h"

#include "link/BootLink.h"
#include "model/MessageCatalogue.h"

#include <QTimer>

namespace {

constexpr int linkUnavailableMessage = 86;

// Message 86 with the port or address that did not open, and why.
QString LinkUnavailableStatus(const TBootLink::TFailure& failure)
{
    std::string text = "Error: " + MessageText(linkUnavailableMessage);
    if (!failure.Where.empty())
        text += " " + failure.Where;
    if (!failure.Why.empty())
        text += " (" + failure.Why + ")";
    return QString::fromStdString(text);
}

} // namespace

QString BootStatusForReply(uint8_t byte, bool timedOut)
{
    if (timedOut)
        return "Error: <time-out>";
    if (byte == TBootDownload::Nak)
        return "Error: <checksum-error>";
    if (byte != TBootDownload::Ack)
        return "Error: returns <" + QString::number(byte) + ">";
    return "Ready";
}

TBootDownload::TBootDownload(TBootLink& link, QObject* parent) : QObject(parent), link_(link) {}

TBootDownload::~TBootDownload()
{
    // The link must not call back into a download that is gone.
    if (running_)
        link_.Close();
}

void TBootDownload::Start(std::vector<std::string> records)
{
    if (running_)
        return;
    running_ = true;
    records_ = std::move(records);
    next_ = 0;
    if (!link_.Open()) {
        Finish(LinkUnavailableStatus(link_.OpenFailure()), true);
        return;
    }
    SendNext();
}

void TBootDownload::SendNext()
{
    if (next_ == records_.size()) {
        Finish(BootStatusForReply(Ack, false), false);
        return;
    }
    // A refused write leaves the target silent: the reply times out.
    link_.Send(records_[next_++]);
    emit Sent(static_cast<int>(next_));
    insideExpect_ = true;
    link_.ExpectReply([this](uint8_t byte, bool timedOut) { Replied(byte, timedOut); });
    insideExpect_ = false;
}

void TBootDownload::Replied(uint8_t byte, bool timedOut)
{
    if (timedOut || byte != Ack) {
        Finish(BootStatusForReply(byte, timedOut), true);
        return;
    }
    // A reply that was waiting already comes inside ExpectReply: the next
    // record then goes from the event loop, so a long file cannot nest calls.
    if (insideExpect_)
        QTimer::singleShot(0, this, &TBootDownload::SendNext);
    else
        SendNext();
}

void TBootDownload::Finish(const QString& status, bool error)
{
    link_.Close();
    running_ = false;
    records_.clear();
    emit Finished(status, error);
}

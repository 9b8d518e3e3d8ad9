/*
 * Installs itself as the message sink on construction and removes itself on destruction, resetting
 * ErrorCount and BuildAborted both times. Dialogs and message-window lines are appended to
 * Messages. Dialogs return queued answers in order, then mrOk.
 */
#include "support/RecordingSink.h"

#include "model/MessageCatalogue.h"

namespace {
void ResetMessageState() {
    ErrorCount = 0;
    BuildAborted = 0;
}
} // namespace

TRecordingSink::TRecordingSink() {
    ResetMessageState();
    SetMessageSink(this);
}

TRecordingSink::~TRecordingSink() {
    SetMessageSink(nullptr);
    ResetMessageState();
}

int TRecordingSink::ShowDialog(int kind, const std::string& heading, const std::string& text) {
    // The false flag marks a dialog, while message-window lines use true.
    Messages.push_back({false, kind, heading, text});
    if (Answers.empty())
        return mrOk;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TRecordingSink::AppendToMessageWindow(int kind, const std::string& heading, const std::string& line) {
    Messages.push_back({true, kind, heading, line});
}

// Suffix match, so a message that ends with the catalogue text counts even with text in front of
// it.
bool TRecordingSink::Shows(int n) const {
    const std::string text = MessageText(n);
    for (const TRecordedMessage& message : Messages)
        if (message.Text.ends_with(text))
            return true;
    return false;
}

#pragma once
// A message sink for tests: records every message ShowError passes on and
// answers dialogs from a queue. It installs itself while it lives and resets
// the error count and the abort flag on both ends.

#include "model/DFehler.h"

#include <deque>
#include <string>
#include <vector>

struct TRecordedMessage {
    bool InMessageWindow = false; // else shown as a dialog
    int Kind = 0;
    std::string Heading;
    std::string Text;
};

class TRecordingSink : public TMessageSink {
public:
    TRecordingSink();
    ~TRecordingSink() override;
    TRecordingSink(const TRecordingSink&) = delete;
    TRecordingSink& operator=(const TRecordingSink&) = delete;

    int ShowDialog(int kind, const std::string& heading, const std::string& text) override;
    void AppendToMessageWindow(int kind, const std::string& heading, const std::string& line) override;

    // Whether message n of the catalogue was shown, in the current language.
    bool Shows(int n) const;

    // Buttons the dialogs return, first to last; OK once they run out.
    std::deque<int> Answers;
    std::vector<TRecordedMessage> Messages;
};

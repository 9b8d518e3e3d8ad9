#include "model/DFehler.h"

#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

uint32_t ErrorCount = 0;
uint8_t BuildAborted = 0;

namespace {

constexpr uint32_t ErrorsPerBuild = 5;

TMessageSink* messageSink = nullptr;

// Hints and errors report; they may go to the message window and are kept
// quiet after an abort. Questions and notices need the user.
bool IsReport(int kind) { return kind == mkHint || kind == mkError; }

// The texts that are there go in front; an empty one leaves no stray ": ".
// A caller may hand over the element name with its ": " already behind it.
std::string MessageLine(int kind, const std::string& text1, const std::string& text2, const std::string& text) {
    std::string subject = text1;
    if (subject.ends_with(": "))
        subject.resize(subject.size() - 2);
    if (!text2.empty())
        return (subject.empty() ? "" : subject + ": ") + text2 + " " + text;
    if (subject.empty())
        return text;
    return subject + (kind == mkQuestion ? " " : ": ") + text;
}

std::string Heading(int n, int kind) {
    const std::string heading = MessageHeading(kind);
    return kind == mkError ? heading + " " + std::to_string(n) : heading;
}

// Without a sink nobody can answer: a question is cancelled so that nothing
// goes ahead unasked.
int AskSink(int kind, const std::string& heading, const std::string& text) {
    if (!messageSink)
        return kind == mkQuestion ? mrCancel : mrOk;
    return messageSink->ShowDialog(kind, heading, text);
}

// CurrentObjName holds the element's name followed by ": ".
void ShowCurrentObject() {
    const std::string name = CurrentObjName.substr(0, CurrentObjName.find(':'));
    if (!name.empty())
        ShowObjectByName(name);
}

} // namespace

void SetMessageSink(TMessageSink* sink) { messageSink = sink; }

int ShowError(int n, int kind, const std::string& text1, const std::string& text2) {
    if (kind < mkHint || kind > mkNotice)
        kind = mkHint;
    // An aborted build keeps its follow-up reports quiet; a question is still
    // asked, since its caller acts on the answer.
    if (n == 0 || (BuildAborted != 0 && IsReport(kind)))
        return mrNone;

    const std::string heading = Heading(n, kind);
    const std::string line = MessageLine(kind, text1, text2, MessageText(n));

    if (kind == mkError && ++ErrorCount >= ErrorsPerBuild)
        BuildAborted = 1;

    if (IsReport(kind) && EnvSettings.ReDirectErrors) {
        if (messageSink)
            messageSink->AppendToMessageWindow(kind, heading, line);
        return mrNone;
    }

    const std::string text = kind == mkNotice ? NoticeText(n, Language) : line;
    int result = AskSink(kind, heading, text);
    // An error box offers no choice: it always stops the build.
    if (kind == mkError)
        result = mrCancel;

    if (result == mrCancel) {
        BuildAborted = 1;
        ShowCurrentObject();
    }
    return result;
}

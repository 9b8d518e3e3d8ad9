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
TReportHold* reportHold = nullptr;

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

namespace {

// partOfBuild: the error counts toward the abort of a build, and one shown
// as a dialog ends it and points at the element being generated.
int Present(int n, int kind, const std::string& text1, const std::string& text2, bool partOfBuild) {
    const std::string heading = Heading(n, kind);
    const std::string line = MessageLine(kind, text1, text2, MessageText(n));

    if (partOfBuild && kind == mkError && ++ErrorCount >= ErrorsPerBuild)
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

    if (partOfBuild && result == mrCancel) {
        BuildAborted = 1;
        ShowCurrentObject();
    }
    return result;
}

} // namespace

int ShowError(int n, int kind, const std::string& text1, const std::string& text2) {
    if (kind < mkHint || kind > mkNotice)
        kind = mkHint;
    // An aborted build keeps its follow-up reports quiet; a question is still
    // asked, since its caller acts on the answer.
    if (n == 0 || (BuildAborted != 0 && IsReport(kind)))
        return mrNone;
    if (reportHold != nullptr && IsReport(kind)) {
        reportHold->held_.push_back({n, kind, text1, text2, CurrentObjName});
        return mrNone;
    }
    return Present(n, kind, text1, text2, true);
}

TReportHold::TReportHold() : outer_(reportHold) { reportHold = this; }

TReportHold::~TReportHold()
{
    if (reportHold == this)
        reportHold = outer_;
}

bool TReportHold::Holds(int n) const
{
    for (const THeld& report : held_)
        if (report.N == n)
            return true;
    return false;
}

void TReportHold::End()
{
    if (reportHold == this)
        reportHold = outer_;
}

void TReportHold::Release()
{
    End();
    const std::string objName = CurrentObjName;
    for (const THeld& report : held_) {
        CurrentObjName = report.ObjName;
        ShowError(report.N, report.Kind, report.Text1, report.Text2);
    }
    CurrentObjName = objName;
    held_.clear();
}

int ShowActionError(int n, const std::string& text1, const std::string& text2) {
    if (n == 0)
        return mrNone;
    return Present(n, mkError, text1, text2, false);
}

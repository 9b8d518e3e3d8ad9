#pragma once
// Numbered messages in three languages and their one reporting operation.

#include <cstdint>
#include <string>
#include <vector>

enum TMessageKind : int {
    mkHint = 1,     // OK
    mkError = 2,    // counted; the fifth of a build aborts it
    mkQuestion = 3, // Yes / No / Cancel
    mkNotice = 4,   // five catalogue lines from the number on, OK
};

// Button results, as the message dialog returns them.
enum TMessageResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Where ShowError's messages go: the UI shows dialogs or fills the message
// window; tests record them.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    // A modal box. heading is empty for a notice; returns a TMessageResult.
    virtual int ShowDialog(int kind, const std::string& heading, const std::string& text) = 0;
    // The message window: heading line, message line and an empty line.
    virtual void AppendToMessageWindow(int kind, const std::string& heading, const std::string& line) = 0;
};

void SetMessageSink(TMessageSink* sink);

// Shows message n of the catalogue in the current language. Result: a TMessageResult.
int ShowError(int n, int kind, const std::string& text1 = "", const std::string& text2 = "");

// An error of an action the user started himself, such as a save: shown every
// time, also after an aborted build, and never counted toward a build's abort.
int ShowActionError(int n, const std::string& text1 = "", const std::string& text2 = "");

// Holds the reports (hints and errors) of a build step that may be tried
// again another way: they are shown, in order, only when released; what is
// still held at the end is dropped. Questions and notices are not held.
class TReportHold {
public:
    TReportHold();
    ~TReportHold();
    TReportHold(const TReportHold&) = delete;
    TReportHold& operator=(const TReportHold&) = delete;

    bool Holds(int n) const;
    // Ends the hold and keeps what it held, for a Release later.
    void End();
    // Ends the hold and shows what it held.
    void Release();

    struct THeld {
        int N;
        int Kind;
        std::string Text1;
        std::string Text2;
        std::string ObjName;
    };

private:
    std::vector<THeld> held_;
    TReportHold* outer_;
    friend int ShowError(int, int, const std::string&, const std::string&);
};

// Messages of kind 2 reported since the build action reset the count.
extern uint32_t ErrorCount;
// Set at the fifth error, by an error shown as dialog, or by Cancel; silences hints and errors.
extern uint8_t BuildAborted;

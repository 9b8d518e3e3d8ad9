/*
 * Translates errno values from failed project saves and reads into message numbers and shows each
 * with the path through ShowActionError. Saving folds related errno values into one message each.
 * Reading singles out only oversized files and non-files; every other read error shows the message
 * the caller passes.
 */
#include "model/FileErrors.h"

#include "model/DFehler.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int MsgPathMissing = 6;
constexpr int MsgDiskFull = 230;
constexpr int MsgAccessDenied = 231;
constexpr int MsgReadOnly = 232;
constexpr int MsgNotSaved = 233;
constexpr int MsgTooLarge = 234;
constexpr int MsgNotAFile = 235;

} // namespace

int SaveFailureMessage(int errorNumber)
{
    // ENOSPC, EDQUOT and EFBIG all give message 230; any number not listed falls to 233.
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return MsgDiskFull;
    case EACCES:
    case EPERM: return MsgAccessDenied;
    case EROFS:
    case ETXTBSY: return MsgReadOnly;
    case ENOENT:
    case ENOTDIR: return MsgPathMissing;
    case EISDIR:
    case ENODEV: return MsgNotAFile;
    case UnstorableTextError: return UnstorableTextMessage;
    default: return MsgNotSaved;
    }
}

void ReportSaveFailure(const std::string& path, const PrjIOError& error)
{
    const int message = SaveFailureMessage(error.ErrorNumber());
    // A text the file cannot hold is named by its character; the plain
    // failure names the system's own reason, whatever it was.
    if (message == UnstorableTextMessage)
        ShowActionError(message, path, error.what());
    else if (message == MsgNotSaved && error.ErrorNumber() != 0)
        ShowActionError(message, path, std::string("(") + std::strerror(error.ErrorNumber()) + ")");
    else
        ShowActionError(message, path);
}

void ReportReadFailure(const std::string& path, const PrjIOError& error, int otherwise)
{
    // Here EFBIG means the file is too large to read (234), not a full disk as when saving.
    switch (error.ErrorNumber()) {
    case EFBIG: ShowActionError(MsgTooLarge, path); break;
    case EISDIR:
    case ENODEV: ShowActionError(MsgNotAFile, path); break;
    default: ShowActionError(otherwise, path); break;
    }
}

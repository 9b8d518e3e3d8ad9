/*
 * Writes the help debug log. Start decides on each call whether logging is on; when it is, Start
 * picks the log file, empties it and writes a header. Line appends one line per call and does
 * nothing while logging is off. HelpLog hands out the one shared log object.
 */
#include "link/HelpLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTextStream>
#include <QtGlobal>

#include <cstdarg>
#include <cstdio>

namespace {

// The marker file is checked first. Otherwise an argument must equal "/debug" or "-debug" ignoring
// case, so "/DEBUG" counts and "--debug" does not.
bool DebugRequested(const QString& folder, const std::vector<std::string>& args)
{
    if (QFile::exists(folder + "/debug.debug"))
        return true;
    for (const std::string& arg : args) {
        const QString a = QString::fromStdString(arg);
        if (a.compare("/debug", Qt::CaseInsensitive) == 0 || a.compare("-debug", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Writable when a scratch file can be made and removed there.
bool Writable(const QString& folder)
{
    QFile scratch(folder + "/$_Temp_$.$$$");
    if (!scratch.open(QIODevice::WriteOnly))
        return false;
    scratch.close();
    // The result of the removal decides, so a folder that allows creating files but not deleting
    // them counts as not writable.
    return scratch.remove();
}

} // namespace

std::string LogFormat(const char* format, ...)
{
    // Output longer than 1023 characters is cut off there; vsnprintf still ends the buffer with a
    // terminator.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void TDLogFile::Start(const std::string& programFolder, const std::vector<std::string>& args)
{
    const QString folder = QString::fromStdString(programFolder);
    on_ = DebugRequested(folder, args);
    if (!on_)
        return;
    const QString dir = Writable(folder) ? folder : QDir::tempPath();
    path_ = QDir(dir).filePath("HHDebug.txt").toStdString();
    // Removing the previous log makes each start begin with an empty file.
    QFile::remove(QString::fromStdString(path_));

    const QLocale locale = QLocale::system();
    Line("=");
    Line(LogFormat("!Log File:             %s", path_.c_str()));
    Line(LogFormat("!Date:                 %s",
                   QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData()));
    // Missing or non-numeric parts are logged as 0. For example, a kernel version "6.5.0-14" gives
    // 6.5 with build 0, because "0-14" is not a number.
    const QStringList kernel = QSysInfo::kernelVersion().split('.');
    Line(LogFormat("!Operating System:      %s %d.%d (Build %d) %s", QSysInfo::productType().toUtf8().constData(),
                   kernel.value(0).toInt(), kernel.value(1).toInt(), kernel.value(2).toInt(),
                   QSysInfo::prettyProductName().toUtf8().constData()));
    Line(LogFormat("!Locale:               %s", locale.name().toUtf8().constData()));
    Line(LogFormat("!Decimal separator:    %s", QString(locale.decimalPoint()).toUtf8().constData()));
    Line(LogFormat("!Help viewer:          Qt %s text browser", qVersion()));
    Line("=");
}

void TDLogFile::Line(const std::string& text) const
{
    if (!on_)
        return;
    // The file is opened and closed for each line, so every line already written is on disk even
    // if the program ends abruptly.
    QFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    if (text == "-" || text == "=")
        out << QString(80, text[0]) << '\n';
    else
        out << QString::fromStdString(text) << '\n';
}

TDLogFile& HelpLog()
{
    // Built on first use and shared by every caller.
    static TDLogFile log;
    return log;
}

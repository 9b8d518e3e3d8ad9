/*
 * Writes an I2C data block's code. GenMain puts the script of the block's read function between
 * its head and tail, and GenScript walks the tokens to END: START and STOP call the base's
 * routines, WRITE sends its list through IISEND, and READACK/READNAK receive through IIREC.
 */
#include "blocks/periph/OIIData.h"

#include "blocks/periph/BusScript.h"
#include "codegen/GEN.h"
#include "model/RecordStream.h"

TOIIData::TOIIData(int x, int y) : TOBusData(x, y, otIIData, "ID", bkI2C, otIIBase) {}

void TOIIData::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    WriteStrings(out);
    // Load reads the same order back: the inherited record, the strings, then this address byte.
    out.WriteByte(BusAddress);
}

void TOIIData::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadStrings(in);
    BusAddress = in.ReadByte();
}

void TOIIData::Draw(TCanvas& canvas, int x, int y) { DrawData(canvas, x, y, 30); }

void TOIIData::GenMain()
{
    GenHead();
    GenScript(ReadFunction());
    GenTail();
}

void TOIIData::GenCallBase(const std::string& routine)
{
    GenCall(Interface + "_" + routine);
    // The base's routines return in bank 0, so the tracked bank is set to it after each call.
    AssumeBank0();
}

void TOIIData::GenScript(const TDeviceFunction& function)
{
    if (function.Script.empty())
        return;
    GenSetBank(-1);
    GenComment(function.Script);
    GenComment("");
    // A script without an ERR step has no label to leave for: it runs on to
    // its end whether or not a byte was acknowledged.
    const bool errorStep = ScriptUses(function.Script, "ERR");
    TScriptTokens tokens(function.Script);
    // Tokens matching no case are skipped; the loop stops only at the first END.
    for (std::string word = tokens.Next(); word != "END"; word = tokens.Next()) {
        if (word == "START" || word == "STOP") {
            GenCallBase(word == "START" ? "IISTART" : "IISTOP");
            GenEmptyLine();
        } else if (word == "ERR") {
            GenSetBank(-1);
            GenOwnLabel("ERR");
        } else if (word == "WRITE") {
            GenWriteList(tokens, function.ControlCode);
            GenCallBase("IISEND");
            if (errorStep) {
                // IISEND leaves SYS_TMP2,0 set when the device gave no acknowledge.
                GenBtfsc("SYS_TMP2,0");
                GenGotoOwnLabel("ERR");
            }
        } else if (word == "READACK" || word == "READNAK") {
            GenRead(tokens, word == "READACK");
        }
    }
}

void TOIIData::GenRead(TScriptTokens& tokens, bool acknowledge)
{
    // IIREC shifts bit 0 of SYS_TMP3 onto the data line, so clear acknowledges the byte and set
    // does not.
    if (acknowledge)
        GenBcf("SYS_TMP3,0");
    else
        GenBsf("SYS_TMP3,0");
    GenCallBusForW(Interface + "_IIREC", "SYS_TMP1");
    GenStoreList(tokens);
}

/*
 * Resets the plan's globals before and after each test and builds elements in the current list.
 * Nodes come from the type factory, test blocks are appended to ObjList directly, and Wire links a
 * chain of them through NodeConnect. Shown checks the sink's recorded messages against the message
 * catalogue.
 */
#include "support/PlanFixture.h"

#include "blocks/logic/OMacro.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <string>

void TPlanTest::SetUp()
{
    // Leaving any macro before the clear puts the fixture outside any macro, as the header
    // promises.
    MacroLeave();
    ObjList.Clear();
    CurrentPage = 0;
    PasteMode = false;
    SimRunning = false;
    EnvSettings = {};
    ColorSettings = {};
    BuildAborted = 0;
    ErrorCount = 0;
    RenumberCounter = 1;
}

void TPlanTest::TearDown()
{
    MacroLeave();
    ObjList.Clear();
}

TOKnoten* TPlanTest::Node(int x, int y)
{
    return static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x, y));
}

TTestBlock* TPlanTest::Block(int x, int y, std::vector<uint8_t> inputs, std::vector<uint8_t> outputs)
{
    return static_cast<TTestBlock*>(
        ObjList.Append(std::make_unique<TTestBlock>(x, y, std::move(inputs), std::move(outputs))));
}

void TPlanTest::Wire(std::vector<TOBauteil*> chain)
{
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        // NodeConnect takes a node first, so when the earlier element is not a node the later one
        // is taken as the node. For example, Wire({block, node, block2}) connects node to block
        // (reversed) and then node to block2.
        auto* node = dynamic_cast<TOKnoten*>(chain[i]);
        if (node)
            NodeConnect(node, chain[i + 1]);
        else
            NodeConnect(static_cast<TOKnoten*>(chain[i + 1]), chain[i]);
    }
}

// Matches on the end of the recorded text, so a message whose text ends with the catalogue text
// also counts.
bool TPlanTest::Shown(int n) const
{
    const std::string text = MessageText(n);
    for (const auto& message : Sink.Messages)
        if (message.Text.size() >= text.size() && message.Text.compare(message.Text.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

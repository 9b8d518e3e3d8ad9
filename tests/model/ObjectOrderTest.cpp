/*
 * These tests check which plan elements are offered for reordering and how moving a row reorders
 * ObjList. Element makes each entry with the fixture's Block and then sets its type and name; the
 * tests expect ObjList to hold entries in the order they were made. Order reads the names back
 * from ObjList, and Names reads them from a row vector, so each test can compare both orders.
 */
#include "model/ObjectOrder.h"

#include "model/ObjList.h"
#include "support/PlanFixture.h"

#include <string>
#include <vector>

namespace {

class ObjectOrderTest : public TPlanTest {
protected:
    TOBauteil* Element(uint8_t type, const std::string& name)
    {
        TOBauteil* element = Block(0, 0);
        element->Typ = type;
        element->Name = name;
        return element;
    }
    // The names of ObjList in order.
    static std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (const auto& element : ObjList)
            names.push_back(element->Name);
        return names;
    }
    static std::vector<std::string> Names(const std::vector<TOBauteil*>& rows)
    {
        std::vector<std::string> names;
        for (const TOBauteil* element : rows)
            names.push_back(element->Name);
        return names;
    }
    using TNames = std::vector<std::string>;
};

TEST_F(ObjectOrderTest, WiringAndHelperElementsAreNotOffered)
{
    Element(otGatter, "LG1");
    Element(otKnoten, "S1");
    Element(otText, "comment");
    Element(otPulsin, "PI1");
    Element(otSPL, "label");
    Element(otMacroEingang, "in");
    Element(otMacroAusgang, "out");
    Element(otData, "ADC3");
    Element(otData, "DATA1");
    Element(otTimer, "TR1");

    // Of the two otData elements only DATA1 is expected, so the type alone does not decide whether
    // an element is offered.
    EXPECT_EQ(Names(OrderableElements()), (TNames{"LG1", "DATA1", "TR1"}));
}

TEST_F(ObjectOrderTest, MovingARowKeepsUnlistedElementsInTheirPlaces)
{
    Element(otGatter, "A");
    Element(otKnoten, "n1");
    Element(otGatter, "B");
    Element(otKnoten, "n2");
    Element(otGatter, "C");
    std::vector<TOBauteil*> rows = OrderableElements();

    // Moving row 2 (C) up returns its new row, 1: C goes before B in ObjList while n1 stays
    // between A and C, and the row vector is reordered to match.
    EXPECT_EQ(MoveRowToTop(rows, 2), 1u);
    EXPECT_EQ(Order(), (TNames{"A", "n1", "C", "B", "n2"}));
    EXPECT_EQ(Names(rows), (TNames{"A", "C", "B"}));

    EXPECT_EQ(MoveRowToBack(rows, 0), 1u);
    EXPECT_EQ(Order(), (TNames{"n1", "C", "A", "B", "n2"}));
    EXPECT_EQ(Names(rows), (TNames{"C", "A", "B"}));

    // Moving A past B returns row 2; in ObjList A lands right after B, so the unlisted n2 stays
    // the tail.
    EXPECT_EQ(MoveRowToBack(rows, 1), 2u);
    EXPECT_EQ(Order(), (TNames{"n1", "C", "B", "A", "n2"}));
    EXPECT_EQ(ObjList.Tail()->Name, "n2");
}

TEST_F(ObjectOrderTest, TheFirstRowCannotGoUpAndTheLastCannotGoDown)
{
    Element(otGatter, "A");
    Element(otGatter, "B");
    std::vector<TOBauteil*> rows = OrderableElements();

    // A move that cannot happen returns the row it was given and leaves the order alone; row 7
    // lies past both rows and is returned unchanged.
    EXPECT_EQ(MoveRowToTop(rows, 0), 0u);
    EXPECT_EQ(MoveRowToBack(rows, 1), 1u);
    EXPECT_EQ(MoveRowToBack(rows, 7), 7u);
    EXPECT_EQ(Order(), (TNames{"A", "B"}));
}

TEST_F(ObjectOrderTest, MovingTheLastRowUpMakesTheOtherOneTheTail)
{
    Element(otGatter, "A");
    Element(otGatter, "B");
    std::vector<TOBauteil*> rows = OrderableElements();
    MoveRowToTop(rows, 1);
    EXPECT_EQ(Order(), (TNames{"B", "A"}));
    // After B moves up, A is last, so ObjList's tail must be updated to A.
    EXPECT_EQ(ObjList.Tail()->Name, "A");
}

} // namespace

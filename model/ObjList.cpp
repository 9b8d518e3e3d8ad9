/*
 * Keeps the top-level elements of the plan as owned pointers, with a parallel array of their type
 * bytes and lists of the elements that are name listeners or derived signal names, all kept in
 * step by Append, Extract and Clear. Outside a rename batch every listener hears every rename.
 * Inside a batch an index built on first use, mapping followed names to listener positions and
 * filtered by a first-byte set, limits a rename to the listeners concerned. Forget drops the index
 * whenever the listener list changes or the outermost batch ends. Free functions search, hit-test,
 * check, renumber and delete over the global ObjList.
 */
#include "model/ObjList.h"

#include "blocks/logic/OMacro.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/ElementNames.h"
#include "model/ElementTypes.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/SheetHost.h"
#include "model/UndrivenInputs.h"

#include <algorithm>
#include <array>

TObjList ObjList;
uint32_t RenumberCounter = 1;

namespace {

// The empty name counts as byte 0.
size_t FirstByte(const std::string& name) { return name.empty() ? 0 : static_cast<unsigned char>(name.front()); }

} // namespace

TObjList::~TObjList() { Clear(); }

TOBauteil* TObjList::Append(std::unique_ptr<TOBauteil> element)
{
    if (auto* listener = dynamic_cast<TNameListener*>(element.get())) {
        listeners_.push_back(listener);
        // An index built earlier would lack the new listener, so it is dropped.
        Forget();
    }
    if (auto* derived = dynamic_cast<TDerivedSignalName*>(element.get()))
        derived_.push_back(derived);
    // types_ lets TypeAt compare types without touching the element itself.
    types_.push_back(element->Typ);
    items_.push_back(std::move(element));
    return items_.back().get();
}

std::unique_ptr<TOBauteil> TObjList::Extract(TOBauteil* element)
{
    auto it = std::find_if(items_.begin(), items_.end(),
                           [element](const auto& item) { return item.get() == element; });
    // An element that is not in the list gives null and leaves the list unchanged.
    if (it == items_.end())
        return nullptr;
    std::unique_ptr<TOBauteil> taken = std::move(*it);
    types_.erase(types_.begin() + (it - items_.begin()));
    items_.erase(it);
    if (auto* derived = dynamic_cast<TDerivedSignalName*>(taken.get()))
        std::erase(derived_, derived);
    if (auto* listener = dynamic_cast<TNameListener*>(taken.get())) {
        std::erase(listeners_, listener);
        Forget();
    }
    return taken;
}

void TObjList::Clear()
{
    // Each element's Done runs before any element is destroyed.
    for (auto& element : items_)
        element->Done();
    items_.clear();
    types_.clear();
    derived_.clear();
    listeners_.clear();
    Forget();
}

void TObjList::EndRenameBatch()
{
    // Batches nest; only the end of the outermost one drops the index, since names followed may
    // change after it unnoticed.
    if (--batchDepth_ == 0)
        Forget();
}

bool TObjList::SomeListenerFollows(bool (*test)(const std::string&)) const
{
    std::vector<std::string> names;
    for (const TNameListener* listener : listeners_) {
        names.clear();
        // A listener that hears all renames counts as following a matching name; the search stops
        // at the first match.
        if (!listener->FollowedNames(names) || std::any_of(names.begin(), names.end(), test))
            return true;
    }
    return false;
}

void TObjList::Forget()
{
    indexed_ = false;
    byName_.clear();
    followed_.clear();
    followedStarts_.reset();
    hearAll_.clear();
}

void TObjList::BuildIndex()
{
    Forget();
    followed_.resize(listeners_.size());
    for (size_t position = 0; position < listeners_.size(); ++position)
        Index(position);
    indexed_ = true;
}

void TObjList::Index(size_t position)
{
    std::vector<std::string>& names = followed_[position];
    names.clear();
    // A listener that follows no fixed names goes to hearAll_, and its names are cleared so that
    // Unindex removes nothing by name.
    if (!listeners_[position]->FollowedNames(names)) {
        names.clear();
        hearAll_.push_back(position);
        return;
    }
    for (const std::string& name : names) {
        byName_[name].push_back(position);
        // Bits are only ever set here, and cleared by Forget alone; a stale bit costs only a map
        // look-up.
        followedStarts_.set(FirstByte(name));
    }
}

void TObjList::Unindex(size_t position)
{
    for (const std::string& name : followed_[position]) {
        auto it = byName_.find(name);
        if (it == byName_.end())
            continue; // a name it follows twice
        std::erase(it->second, position);
        if (it->second.empty())
            byName_.erase(it);
    }
    std::erase(hearAll_, position);
}

void TObjList::NameChanged(const std::string& oldName, const std::string& newName)
{
    if (batchDepth_ == 0) {
        // By index: a listener may pass the rename on (a data block's further bytes).
        for (size_t i = 0; i < listeners_.size(); ++i)
            listeners_[i]->NameChanged(oldName, newName);
        return;
    }
    if (!indexed_)
        BuildIndex();
    // A listener that follows both the old and the new name is listed twice; sorting and unique
    // give it a single call, in list order.
    TPositions heard = hearAll_;
    for (const std::string* name : {&oldName, &newName}) {
        if (!followedStarts_.test(FirstByte(*name)))
            continue;
        if (auto it = byName_.find(*name); it != byName_.end())
            heard.insert(heard.end(), it->second.begin(), it->second.end());
    }
    std::sort(heard.begin(), heard.end());
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    for (size_t position : heard) {
        listeners_[position]->NameChanged(oldName, newName);
        // What it follows may have changed with the rename.
        if (indexed_) {
            Unindex(position);
            Index(position);
        }
    }
}

TRenameBatch::TRenameBatch() : list_(ObjList) { list_.BeginRenameBatch(); }

TRenameBatch::~TRenameBatch() { list_.EndRenameBatch(); }

TOBauteil* CreateObjectByType(int type, int x, int y)
{
    // Only the low seven bits of the type select the element; a type with no element gives null
    // and appends nothing.
    std::unique_ptr<TOBauteil> element = ConstructElement(type & 0x7F, x, y);
    return element ? ObjList.Append(std::move(element)) : nullptr;
}

void RenumberAll(uint32_t& counter)
{
    // The batch makes every rename during the renumbering go through the index.
    TRenameBatch batch;
    for (size_t i = 0; i < ObjList.size(); ++i)
        ObjList.at(i)->Renumber(counter);
}

void CheckAllObjects()
{
    // Every element's name is looked for among the registers, and most are
    // none: the index answers that without walking the RAM map.
    const TRegisterIndex registers;
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        CurrentObjName = element->Name + ": ";
        CheckSourceName(*element);
        element->Check();
        CheckDeviceHasPinSignals(*element);
        // On abort the remaining elements are not checked and keep their Value; CheckInputsDriven
        // runs only after a full pass.
        if (BuildAborted)
            return;
        element->Value = 0;
    }
    CheckInputsDriven();
}

void LayoutAllObjects()
{
    for (const auto& element : ObjList)
        element->Layout();
}

namespace {

TOBauteil* FindInTree(TOBauteil* element, uint32_t number)
{
    // Children are searched before the element, and CurrentNumber pays owed numbers before the
    // comparison.
    for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
        if (TOBauteil* found = FindInTree(child, number))
            return found;
    return element->CurrentNumber() == number ? element : nullptr;
}

bool Holds(const TOBauteil& e, int x, int y)
{
    // Bounds are inclusive: a width of 50 at DrawX 100 holds x from 100 to 150.
    return e.Visible && x >= e.DrawX && x <= e.DrawX + e.Width && y >= e.DrawY && y <= e.DrawY + e.Height;
}

TOBauteil* HitInTree(TOBauteil* element, int x, int y)
{
    // Children are tested first, so a pin wins over the block that owns it.
    for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
        if (TOBauteil* found = HitInTree(child, x, y))
            return found;
    return Holds(*element, x, y) ? element : nullptr;
}

} // namespace

TOBauteil* FindObjectByNumber(uint32_t number)
{
    for (const auto& element : ObjList)
        if (TOBauteil* found = FindInTree(element.get(), number))
            return found;
    return nullptr;
}

TOBauteil* FindElementAt(int x, int y, int page)
{
    // Page, visibility and OutsideWindow are tested on top-level elements only; hidden children
    // are skipped by Holds.
    for (const auto& element : ObjList)
        if (element->Page == page && element->Visible && !element->OutsideWindow)
            if (TOBauteil* found = HitInTree(element.get(), x, y))
                return found;
    return nullptr;
}

namespace {

TOBauteil* FindInCurrentList(const std::string& name)
{
    for (const auto& element : ObjList)
        if (element->Name == name)
            return element.get();
    return nullptr;
}

} // namespace

// An element found inside a macro is left entered, so that its sheet can show it.
bool NameSharedBySameType(const TOBauteil& element)
{
    // Only top-level elements are compared, and TypeAt skips elements of other types without
    // dereferencing them.
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList.TypeAt(i) == element.Typ && ObjList.at(i) != &element && ObjList.at(i)->Name == element.Name)
            return true;
    return false;
}

TOBauteil* FindObjectByName(const std::string& name)
{
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        // While the macro is entered, FindInCurrentList searches ObjList. A hit returns with the
        // macro still entered; otherwise the macro is left and its own name is compared.
        if (auto* macro = dynamic_cast<TOMacro*>(element)) {
            MacroEnter(macro);
            if (TOBauteil* inner = FindInCurrentList(name))
                return inner;
            MacroLeave();
        }
        if (element->Name == name)
            return element;
    }
    return nullptr;
}

void ShowObjectByName(const std::string& name)
{
    TOBauteil* element = FindObjectByName(name);
    if (!element)
        return;
    // The element found is selected before the host is asked to show it.
    element->Value = 1;
    if (TSheetHost* host = SheetHost())
        host->ShowElement(*element);
}

bool ProjectHasMacros()
{
    return std::any_of(ObjList.begin(), ObjList.end(),
                       [](const auto& element) { return element->Typ == otMacro; });
}

void DeleteObject(TOBauteil* element)
{
    std::unique_ptr<TOBauteil> taken = ObjList.Extract(element);
    if (!taken)
        return;
    // Done runs before destruction, and a full renumbering from 1 then closes the gap in the
    // numbers.
    taken->Done();
    taken.reset();
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
}

void DeleteSelectedObjects()
{
    for (size_t i = 0; i < ObjList.size();) {
        // After a delete the next element moves into slot i, so i advances only past elements that
        // are kept.
        if (ObjList.at(i)->Value)
            DeleteObject(ObjList.at(i));
        else
            ++i;
    }
}

void ClearAllSelected()
{
    for (const auto& element : ObjList)
        element->Value = 0;
}

void BroadcastNameChanged(const std::string& oldName, const std::string& newName)
{
    ObjList.NameChanged(oldName, newName);
}

void ClearProject()
{
    ObjList.Clear();
    ClearProjectInfo();
}

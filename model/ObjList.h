#pragma once
// The plan: one list of top-level elements in creation and load order, the
// factory that makes an element from its type number, and the walks over the
// list. While a macro's inside is edited or compiled its inner list takes the
// place of ObjList.

#include "model/OBauteil.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TDerivedSignalName;

class TObjList {
public:
    using Storage = std::vector<std::unique_ptr<TOBauteil>>;

    TObjList() = default;
    TObjList(TObjList&&) = default;
    TObjList& operator=(TObjList&&) = default;
    ~TObjList();

    TOBauteil* Append(std::unique_ptr<TOBauteil> element);
    // Takes the element out of the list without freeing it.
    std::unique_ptr<TOBauteil> Extract(TOBauteil* element);
    // Done and freeing of every element.
    void Clear();

    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    TOBauteil* Head() const { return items_.empty() ? nullptr : items_.front().get(); }
    TOBauteil* Tail() const { return items_.empty() ? nullptr : items_.back().get(); }
    TOBauteil* at(size_t i) const { return items_[i].get(); }
    // The type byte of the element at i, without a visit to the element: the
    // walks of the tidy step look for few types in long lists.
    uint8_t TypeAt(size_t i) const { return types_[i]; }
    // The elements whose output signal name follows from their own fields, in list order.
    const std::vector<TDerivedSignalName*>& DerivedNames() const { return derived_; }
    Storage::const_iterator begin() const { return items_.begin(); }
    Storage::const_iterator end() const { return items_.end(); }
    // The elements that follow renames learn of this one, in list order.
    void NameChanged(const std::string& oldName, const std::string& newName);
    // While a batch of renames runs (the tidy step, a renumbering) an index
    // from name to the elements that follow it spares each rename the walk
    // over them all. Nothing but renames changes the names they follow
    // meanwhile. Batches nest.
    void BeginRenameBatch() { ++batchDepth_; }
    void EndRenameBatch();
    // Some element hears of every rename or follows a name that test holds for.
    bool SomeListenerFollows(bool (*test)(const std::string&)) const;

private:
    // Positions in listeners_.
    using TPositions = std::vector<size_t>;
    void Forget();
    void BuildIndex();
    void Index(size_t position);
    void Unindex(size_t position);

    Storage items_;
    std::vector<uint8_t> types_; // per position, as at Append
    std::vector<TDerivedSignalName*> derived_;
    std::vector<TNameListener*> listeners_; // in list order
    int batchDepth_ = 0;
    bool indexed_ = false;
    std::unordered_map<std::string, TPositions> byName_;
    std::vector<std::vector<std::string>> followed_; // per position, as indexed
    // First bytes of the names ever indexed since the last Forget: most
    // renames (automatic net names) start with a byte no follower's name
    // starts with and need no look-up at all.
    std::bitset<256> followedStarts_;
    TPositions hearAll_;
};

// A batch of renames for the current list while it lives.
class TRenameBatch {
public:
    TRenameBatch();
    ~TRenameBatch();
    TRenameBatch(const TRenameBatch&) = delete;
    TRenameBatch& operator=(const TRenameBatch&) = delete;

private:
    TObjList& list_;
};

// The current element list; owned here.
extern TObjList ObjList;
extern uint32_t RenumberCounter;

// Makes an element of the type (the high bit is ignored) at (x, y) and appends
// it to the current list; nil for types that cannot be made.
TOBauteil* CreateObjectByType(int type, int x, int y);
// The automatic per-type name; empty for types without a per-type counter.
std::string AutoNameByType(int type, const std::string& prefix);
// The name prefix of a type ("LG" for gates), empty when it has none.
std::string TypePrefix(int type);

void RenumberAll(uint32_t& counter);
void CheckAllObjects();
void LayoutAllObjects();
TOBauteil* FindObjectByNumber(uint32_t number);
TOBauteil* FindElementAt(int x, int y, int page);
TOBauteil* FindObjectByName(const std::string& name);
// Another element of the current list has the element's type and name (a
// pasted copy of a block with a name of the user's).
bool NameSharedBySameType(const TOBauteil& element);
void ShowObjectByName(const std::string& name);
bool ProjectHasMacros();
void DeleteObject(TOBauteil* element);
void DeleteSelectedObjects();
void ClearAllSelected();
void ClearProject();
// The tidy step after every change of the plan: merges straight nodes,
// re-applies derived names, renumbers, and renames the connections.
void TidyProject();
// Passes of MergeStraightNodes until one deletes no unlinked node.
void TidyNodes();
// One pass over the nodes of the current list: deletes the first node
// without links (result true) or merges nodes that lie on a straight line
// with both their links.
bool MergeStraightNodes();
// Nodes with automatic names ("S3", "S3.5") go back to "." or an empty name.
void ClearAutoWireNames();
// Unnamed byte connections get "S" + byteNumber, unnamed bit connections
// "S" + byteNumber + "." + bitNumber, eight bits to a byte; both numbers go on.
void AssignAutoWireNames(uint16_t& byteNumber, uint8_t& bitNumber);
// Blocks whose output signal name follows from their own fields hand it to
// their output pin again.
void RefreshDerivedNames();

// A block whose output signal name follows from its own fields (data block,
// GND/Vcc, up/down counter, pulse/PWM output).
class TDerivedSignalName {
public:
    virtual ~TDerivedSignalName() = default;
    virtual void RefreshDerivedName() = 0;
};
// Every element of the current list that follows renames learns of this one, in list order.
void BroadcastNameChanged(const std::string& oldName, const std::string& newName);

// Class records of the runtime: every registered class names itself and answers kind-of questions
// through a process-wide class tree instead of compiler type information.
#pragma once

class SgClassInfo {
public:
    SgClassInfo* parent = nullptr;
    SgClassInfo* sibling = nullptr;   // next record under the same parent
    SgClassInfo* child = nullptr;     // first record under this one
    const char* name = nullptr;

    // Links the record under the parent, after the parent's last child. A null parent is reported on
    // the standard output stream and the record stays a root.
    void SetParent(SgClassInfo* parentRecord);

    // 1 when the record's own name equals the name, 2 for its parent, ... ; 0 when none on the way to
    // the root has it. A null record gives 0.
    static int IsKindOf(const SgClassInfo* record, const char* className);
    static void PrintHierarchy(const SgClassInfo* record, int indent);
    static void PrintBackTrack(const SgClassInfo* record, int indent);

    // Registration on a class's first construction: when *slot is null, takes the next record of the
    // class table, names it and links it under the parent (root classes pass isRoot). Returns *slot.
    static SgClassInfo* Register(SgClassInfo** slot, const char* className, SgClassInfo* parentRecord,
                                 bool isRoot = false);
    // Records in use in the class table.
    static int Count();
};

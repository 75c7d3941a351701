// Base of the drag sensors: keeps the pick's transformation and the pointer position from the start
// of a drag. One drag sensor at a time is the active one and receives the pointer motion.
#pragma once

#include "SgMatrix.h"
#include "SgNode.h"

class SgDragSensor : public SgNode {
public:
    SgDragSensor();
    ~SgDragSensor() override;
    const char* ClassName() const override { return "SgDragSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int PointingSensorTest() override { return 0; }
    int DragSensorTest() override { return 0; }

    // Starts a drag: keeps the pick's matrix and (x, y), sends isActive TRUE and becomes the active drag
    // sensor; the result of sending isActive.
    virtual int BeginDrag(const SgMatrix& pick, int x, int y);
    // Sends isActive FALSE and clears the active drag sensor.
    virtual int EndDrag();
    // Pointer motion during the drag; the base does nothing.
    virtual int Drag(int x, int y);

    // The sensor of the drag under way, or null.
    static SgDragSensor* ActiveDragSensor();


    static SgClassInfo* ClassRecord();

protected:
    SgMatrix pickMatrix_;
    int startX_ = 0, startY_ = 0;
    int startX2_ = 0, startY2_ = 0;
};

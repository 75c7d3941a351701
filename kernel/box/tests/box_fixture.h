#pragma once
// A headless kernel that records every operation notification, boxes that record their hooks,
// and scene text in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxNumber.h"
#include "kaxSerializer.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxSlotSharedObject.h"
#include "kaxStream.h"
#include "kaxString.h"
#include "kaxTextBufferIO.h"
#include "kaxWin32CoreKernel.h"

namespace boxtest {

struct Note {
    KAX_OP_TYPE op;
    kaxSimpleBox *box;
    kaxSimpleBox *target;
    unsigned param; // the record's GetID, or ~0u without record
    std::string text; // what the record carries that a test may ask about
    // A matrix record's fields: the transform, the matrix before, the centre and the single flag.
    kadMatrix44 difference{1.0f};
    kadMatrix44 old{1.0f};
    kadVector3 center{0.0f, 0.0f, 0.0f};
    bool single = false;
};

inline std::vector<Note> &Notes()
{
    static std::vector<Note> notes;
    return notes;
}

inline std::string RecordText(kaxOPParam *p)
{
    if (!p)
        return "";
    switch (p->GetID()) {
    case 2: return static_cast<kaxOPPBoxSlot *>(p)->RefSlotName().data();
    case 5: return static_cast<kaxOPPBool *>(p)->GetBool() ? "true" : "false";
    case 6: return static_cast<kaxOPPSlotValue *>(p)->RefSlotName().data();
    case 7: return static_cast<kaxOPPSlotAll *>(p)->RefSlotName().data();
    case 10: return static_cast<kaxOPPString *>(p)->RefString().data();
    case 11: return static_cast<kaxOPPBoxInfo *>(p)->RefKey().data();
    default: return "";
    }
}

inline void Record(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *param)
{
    Notes().push_back({op, box, target, param ? param->GetID() : ~0u, RecordText(param)});
    if (param && param->GetID() == 4) {
        auto const *m = static_cast<kaxOPPMatrix *>(param);
        Note &n = Notes().back();
        n.difference = m->RefDifference();
        n.old = m->RefOld();
        n.center = m->RefCenter();
        n.single = m->IsSingle();
    }
}

// The notifications of one operation number, in order.
inline std::vector<Note> Of(KAX_OP_TYPE op)
{
    std::vector<Note> out;
    for (Note const &n : Notes())
        if (n.op == op)
            out.push_back(n);
    return out;
}

inline std::vector<int> Ops()
{
    std::vector<int> out;
    for (Note const &n : Notes())
        out.push_back(n.op);
    return out;
}

// A box whose operation hooks write into a shared log and may refuse.
class HookBox : public kaxSimpleBox {
public:
    HookBox(kaxCoreKernel *k, std::string name, std::vector<std::string> *log) : kaxSimpleBox(k), m_name(std::move(name)), m_log(log) {}
    bool preChildOperation(kaxBoxEvent const &) override
    {
        if (m_log)
            m_log->push_back(m_name + ":preChild");
        return !vetoChild;
    }
    bool preParentOperation(kaxBoxEvent const &) override
    {
        if (m_log)
            m_log->push_back(m_name + ":preParent");
        return !vetoParent;
    }
    void postChildOperation(kaxBoxEvent const &) override
    {
        if (m_log)
            m_log->push_back(m_name + ":postChild");
    }
    void postParentOperation(kaxBoxEvent const &) override
    {
        if (m_log)
            m_log->push_back(m_name + ":postParent");
    }
    void SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *, kaxOPParam *) override
    {
        if (m_log)
            m_log->push_back(m_name + ":self" + std::to_string(op));
    }
    bool vetoChild = false;
    bool vetoParent = false;

protected:
    kaxSimpleBox *DefaultBox() override { return new HookBox(RefKernel(), m_name + "'", m_log); }

private:
    std::string m_name;
    std::vector<std::string> *m_log;
};

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notes().clear();
        kernel = std::make_unique<kaxWin32CoreKernel>();
        kernel->SetAppOperatonNotifyFunc(&Record);
    }
    void TearDown() override
    {
        for (kaxSimpleBox *b : free)
            b->Destroy();
        free.clear();
        kernel.reset();
    }
    // A new initialised plain box, destroyed by the fixture unless a test composes it somewhere
    // that is destroyed instead.
    kaxSimpleBox *Box()
    {
        auto *b = new kaxSimpleBox(kernel.get());
        b->Initialize();
        return b;
    }
    kaxSimpleBox *Root()
    {
        kaxSimpleBox *b = Box();
        free.push_back(b);
        return b;
    }
    kaxSimpleBox *Child(kaxSimpleBox *parent)
    {
        kaxSimpleBox *b = Box();
        EXPECT_TRUE(b->Compose(parent));
        return b;
    }

    std::unique_ptr<kaxWin32CoreKernel> kernel;
    std::vector<kaxSimpleBox *> free;
    // The hook log of HookBox objects; outlives them.
    std::vector<std::string> log;
};

// The scene text a box tree writes.
inline std::string WriteTree(kaxSimpleBox const &box, kaxCoreKernel *kernel)
{
    kaxTextBufferIO io;
    io.Open();
    kaxSerializer s(kernel);
    s.SetIO(&io);
    bool ok = s.Write(&box);
    EXPECT_TRUE(ok);
    return std::string(static_cast<char const *>(io));
}

// The box the text's first element makes, or null.
inline kaxSimpleBox *ReadTree(std::string const &text, kaxCoreKernel *kernel)
{
    kaxStream io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size()));
    io.Open();
    kaxSerializer s(kernel);
    s.SetIO(&io);
    s.ReadTag();
    kaxObject *o = s.CreateObject();
    auto *box = dynamic_cast<kaxSimpleBox *>(o);
    if (!box)
        delete o;
    return box;
}

inline float Num(kaxObject const *o)
{
    auto const *n = dynamic_cast<kaxNumber const *>(o);
    return n ? static_cast<float>(static_cast<double>(*n)) : -12345.0f;
}

} // namespace boxtest

// The attribute hooks of every Euler operator: two registered prototypes record every hook
// they receive, A of class -1 (the first hook list) and B of a value class (the second). Pre
// hooks come in registration order before the change, Post hooks and the hooks of creating
// operators in reverse order after it, each with the operator's arguments (a releasing
// operator's last one the member it returns); the hooks that carry plain values along reach B
// too, all others A alone.
#include <algorithm>
#include <functional>

#include "brAtValue.h"
#include "brMatrix.h"
#include "brSfLib0.h"
#include "topo_fixture.h"

namespace {

// Shared by all recorders, including the ones Instance() makes, so one list holds the calls to
// both prototypes in the order they arrive. Since it is global, HookTest clears it around each
// test, and a case clears it again when it needs preparing operators whose hooks must not count.
std::vector<std::string> gCalls;

// Null gives 0, so an absent neighbour appears as 0 in a record: ADDGRP(g1, g2, nullptr) with g1
// numbered 3 and g2 numbered 4 is noted with the arguments "3,4,0".
int Id(brElem const *e) { return e ? e->ElID() : 0; }
std::string N(brElem const *e) { return std::to_string(Id(e)); }

// H is the hook's name and the remaining arguments are its parameter list. The override makes the
// compiler reject a recorder whose signature does not match a virtual of the base; without it such
// a method would simply never be called and its records would be missing.
#define REC(H, ...) void H(__VA_ARGS__) override
// An attribute prototype whose hooks write down their own name and arguments. The same class
// serves as both A and B; the flag given at construction decides which class number it reports and
// so which hook list it belongs to.
class Recorder : public brAtInt {
public:
  // The tag is the name without its first two characters: "S@A" gives "A", which starts every
  // record of that prototype. The name must therefore have at least two characters.
  Recorder(char const *n, bool own) : brAtInt(n), m_tag(n + 2), m_own(own) {}
  // -1 puts the prototype in the first hook list; otherwise the class of a plain integer attribute
  // is reported, a value class, which puts it in the second.
  brAtClass AtClass() const override { return m_own ? -1 : brAtInt::AtClass(); }
  // Passes on the name and the flag, so an instance has the same tag and the same class as its
  // prototype.
  brAtData *Instance() const override { return new Recorder(AtName(), m_own); }

  REC(OnMVFSS, brHalf *h) { Note("OnMVFSS", {h}); }
  REC(OnKVFSS, brHalf *h) { Note("OnKVFSS", {h}); }
  REC(OnMVFCS, brHalf *h) { Note("OnMVFCS", {h}); }
  REC(OnKVFCS, brHalf *h) { Note("OnKVFCS", {h}); }
  REC(PreMEV, brHalf *h) { Note("PreMEV", {h}); }
  REC(PostMEV, brHalf *h) { Note("PostMEV", {h}); }
  REC(PreKEV, brHalf *h) { Note("PreKEV", {h}); }
  REC(PostKEV, brHalf *h) { Note("PostKEV", {h}); }
  REC(PreMVE, brHalf *h) { Note("PreMVE", {h}); }
  // The two integers are written after the elements, so an expectation for this hook ends in
  // ",0,0" when both are zero. PreKVE, PostMEF and PreKEF carry such a pair as well.
  REC(PostMVE, brHalf *h, int p0, int p1) { Note("PostMVE", {h}, Ints({p0, p1})); }
  REC(PreKVE, brHalf *h, int p0, int p1) { Note("PreKVE", {h}, Ints({p0, p1})); }
  REC(PostKVE, brHalf *h) { Note("PostKVE", {h}); }
  REC(PreSVME, brHalf *a, brHalf *b) { Note("PreSVME", {a, b}); }
  REC(PostSVME, brHalf *a, brHalf *b) { Note("PostSVME", {a, b}); }
  REC(PreJVKE, brHalf *a, brHalf *b) { Note("PreJVKE", {a, b}); }
  REC(PostJVKE, brHalf *a, brHalf *b) { Note("PostJVKE", {a, b}); }
  REC(PreMEF, brHalf *a, brHalf *b) { Note("PreMEF", {a, b}); }
  REC(PostMEF, brHalf *a, brHalf *b, int d1, int d2) { Note("PostMEF", {a, b}, Ints({d1, d2})); }
  REC(PreKEF, brHalf *a, brHalf *b, int d1, int d2) { Note("PreKEF", {a, b}, Ints({d1, d2})); }
  REC(PostKEF, brHalf *a, brHalf *b) { Note("PostKEF", {a, b}); }
  REC(PreKEMR, brHalf *a, brHalf *b) { Note("PreKEMR", {a, b}); }
  REC(PostKEMR, brHalf *a, brHalf *b) { Note("PostKEMR", {a, b}); }
  REC(PreMEKR, brHalf *a, brHalf *b) { Note("PreMEKR", {a, b}); }
  REC(PostMEKR, brHalf *a, brHalf *b) { Note("PostMEKR", {a, b}); }
  REC(PreKFMRH, brFace *f, brLoop *l) { Note("PreKFMRH", {f, l}); }
  REC(PostKFMRH, brLoop *l) { Note("PostKFMRH", {l}); }
  REC(PreMFKRH, brLoop *l) { Note("PreMFKRH", {l}); }
  REC(PostMFKRH, brFace *f, brLoop *l) { Note("PostMFKRH", {f, l}); }
  REC(PreRINGMV, brLoop *a, brLoop *b) { Note("PreRINGMV", {a, b}); }
  REC(PostRINGMV, brLoop *a, brLoop *b) { Note("PostRINGMV", {a, b}); }
  REC(PreXCHGHF, brEdge *e) { Note("PreXCHGHF", {e}); }
  REC(PostXCHGHF, brEdge *e) { Note("PostXCHGHF", {e}); }
  REC(PreMkFcSf, brFace *f) { Note("PreMkFcSf", {f}); }
  REC(PostMkFcSf, brFace *f) { Note("PostMkFcSf", {f}); }
  REC(PreSetFcSfData, brFace *f) { Note("PreSetFcSfData", {f}); }
  REC(PostSetFcSfData, brFace *f) { Note("PostSetFcSfData", {f}); }
  REC(PreChgSfData, brFace *f) { Note("PreChgSfData", {f}); }
  REC(PostChgSfData, brFace *f) { Note("PostChgSfData", {f}); }
  // The operator is ChgCvData but its hooks carry a 2 at the end of the name, and the expected
  // text must spell it that way.
  REC(PreChgCvData2, brEdge *e) { Note("PreChgCvData2", {e}); }
  REC(PostChgCvData2, brEdge *e) { Note("PostChgCvData2", {e}); }
  REC(PreChgPtData, brVertex *v) { Note("PreChgPtData", {v}); }
  REC(PostChgPtData, brVertex *v) { Note("PostChgPtData", {v}); }
  REC(PreMVSHL, brShell *s, brVector const &v) { Note("PreMVSHL", {s}, Vec(v)); }
  REC(PostMVSHL, brShell *s, brVector const &v) { Note("PostMVSHL", {s}, Vec(v)); }
  REC(PreROTSHL, brShell *s, brVector const &o, brVector const &a, double t) { Note("PreROTSHL", {s}, Vec(o) + Vec(a) + Num(t)); }
  REC(PostROTSHL, brShell *s, brVector const &o, brVector const &a, double t) { Note("PostROTSHL", {s}, Vec(o) + Vec(a) + Num(t)); }
  REC(PreSCLSHL, brShell *s, brVector const &c, double f) { Note("PreSCLSHL", {s}, Vec(c) + Num(f)); }
  REC(PostSCLSHL, brShell *s, brVector const &c, double f) { Note("PostSCLSHL", {s}, Vec(c) + Num(f)); }
  REC(PreMIRSHL, brShell *s, brVector const &q, brVector const &n) { Note("PreMIRSHL", {s}, Vec(q) + Vec(n)); }
  REC(PostMIRSHL, brShell *s, brVector const &q, brVector const &n) { Note("PostMIRSHL", {s}, Vec(q) + Vec(n)); }
  REC(PreNEGSHL, brShell *s) { Note("PreNEGSHL", {s}); }
  REC(PostNEGSHL, brShell *s) { Note("PostNEGSHL", {s}); }
  // The matrix is left unnamed and out of the record, so the TRSSHL and TRSGRP cases check which
  // element is passed but not the transformation.
  REC(PreTRSSHL, brShell *s, brMatrix const &) { Note("PreTRSSHL", {s}); }
  REC(PostTRSSHL, brShell *s, brMatrix const &) { Note("PostTRSSHL", {s}); }
  REC(PreCPYSHL, brShell *s) { Note("PreCPYSHL", {s}); }
  REC(PostCPYSHL, brShell *s, brShell *c) { Note("PostCPYSHL", {s, c}); }
  REC(PreChgSetType, brShell *s, int ct, int st) { Note("PreChgSetType", {s}, Ints({ct, st})); }
  REC(PostChgSetType, brShell *s, int ct, int st) { Note("PostChgSetType", {s}, Ints({ct, st})); }
  REC(OnKillShl, brShell *s) { Note("OnKillShl", {s}); }
  REC(OnGENGRP, brGroup *g) { Note("OnGENGRP", {g}); }
  REC(OnDELGRP, brGroup *g) { Note("OnDELGRP", {g}); }
  REC(PreADDGRP, brGroup *p, brGroup *c, brGroup *n) { Note("PreADDGRP", {p, c, n}); }
  REC(PostADDGRP, brGroup *p, brGroup *c, brGroup *n) { Note("PostADDGRP", {p, c, n}); }
  REC(PreRELGRP, brGroup *p, brGroup *c, brGroup *n) { Note("PreRELGRP", {p, c, n}); }
  REC(PostRELGRP, brGroup *p, brGroup *c, brGroup *n) { Note("PostRELGRP", {p, c, n}); }
  REC(PreADDSHL, brGroup *g, brShell *s, brShell *n) { Note("PreADDSHL", {g, s, n}); }
  REC(PostADDSHL, brGroup *g, brShell *s, brShell *n) { Note("PostADDSHL", {g, s, n}); }
  REC(PreRELSHL, brGroup *g, brShell *s, brShell *n) { Note("PreRELSHL", {g, s, n}); }
  REC(PostRELSHL, brGroup *g, brShell *s, brShell *n) { Note("PostRELSHL", {g, s, n}); }
  REC(PreTRSGRP, brGroup *g, brMatrix const &) { Note("PreTRSGRP", {g}); }
  REC(PostTRSGRP, brGroup *g, brMatrix const &) { Note("PostTRSGRP", {g}); }
  REC(PreCHGGRP, brGroup *g, int t) { Note("PreCHGGRP", {g}, Ints({t})); }
  REC(PostCHGGRP, brGroup *g, int t) { Note("PostCHGGRP", {g}, Ints({t})); }
  REC(OnGENLYR, brLayer *l) { Note("OnGENLYR", {l}); }
  REC(OnDELLYR, brLayer *l) { Note("OnDELLYR", {l}); }
  REC(PreADDLYR, brLayer *p, brLayer *c, brLayer *n) { Note("PreADDLYR", {p, c, n}); }
  REC(PostADDLYR, brLayer *p, brLayer *c, brLayer *n) { Note("PostADDLYR", {p, c, n}); }
  REC(PreRELLYR, brLayer *p, brLayer *c, brLayer *n) { Note("PreRELLYR", {p, c, n}); }
  REC(PostRELLYR, brLayer *p, brLayer *c, brLayer *n) { Note("PostRELLYR", {p, c, n}); }
  REC(PreADDLGRP, brLayer *l, brGroup *g, brGroup *n) { Note("PreADDLGRP", {l, g, n}); }
  REC(PostADDLGRP, brLayer *l, brGroup *g, brGroup *n) { Note("PostADDLGRP", {l, g, n}); }
  REC(PreRELLGRP, brLayer *l, brGroup *g, brGroup *n) { Note("PreRELLGRP", {l, g, n}); }
  REC(PostRELLGRP, brLayer *l, brGroup *g, brGroup *n) { Note("PostRELLGRP", {l, g, n}); }
  REC(PreADDLSHL, brLayer *l, brShell *s, brShell *n) { Note("PreADDLSHL", {l, s, n}); }
  REC(PostADDLSHL, brLayer *l, brShell *s, brShell *n) { Note("PostADDLSHL", {l, s, n}); }
  REC(PreRELLSHL, brLayer *l, brShell *s, brShell *n) { Note("PreRELLSHL", {l, s, n}); }
  REC(PostRELLSHL, brLayer *l, brShell *s, brShell *n) { Note("PostRELLSHL", {l, s, n}); }

private:
  // Every number brings its own leading comma, so the result can be put straight behind the
  // element list: {-1, 1} becomes ",-1,1", and an empty list adds nothing.
  static std::string Ints(std::initializer_list<int> v) {
    std::string s;
    for (int i : v) s += "," + std::to_string(i);
    return s;
  }
  // Stream formatting drops trailing zeros: 2.0 becomes ",2" and 0.5 becomes ",0.5".
  // std::to_string would give "2.000000", and the expected texts of the shell operators would no
  // longer match.
  static std::string Num(double d) {
    std::ostringstream o;
    o << "," << d;
    return o.str();
  }
  static std::string Vec(brVector const &v) { return Num(v.X()) + Num(v.Y()) + Num(v.Z()); }
  // "A PreADDGRP 3,4,0": the prototype, the hook and the arguments (elements by number).
  void Note(char const *hook, std::initializer_list<brElem const *> args, std::string const &more = "") {
    std::string s = m_tag + " " + hook + " ";
    // No comma goes before the first element, because the hook name and a blank already stand
    // there; what comes in `more` starts with a comma of its own.
    bool first = true;
    for (brElem const *e : args) {
      s += (first ? "" : ",") + N(e);
      first = false;
    }
    // The record is finished text, with the element numbers read during the hook. It stays valid
    // when the operator destroys the element right afterwards, which a stored pointer would not.
    gCalls.push_back(s + more);
  }
  std::string m_tag;
  bool m_own;
};
#undef REC

// The hooks of one operator: the Pre hook on A (and B when both), the change, the Post hook
// on B (when both) and A.
std::vector<std::string> Hooks(std::string const &op, std::string const &pre, std::string const &post,
                               bool preBoth = false, bool postBoth = false) {
  // A is registered before B, so A comes first on the way in and last on the way out. Hooks("MVE",
  // "7", "9,0,0", false, true) gives "A PreMVE 7", "B PostMVE 9,0,0", "A PostMVE 9,0,0".
  std::vector<std::string> r{"A Pre" + op + " " + pre};
  if (preBoth) r.push_back("B Pre" + op + " " + pre);
  if (postBoth) r.push_back("B Post" + op + " " + post);
  r.push_back("A Post" + op + " " + post);
  return r;
}
// For operators that hand the same arguments to both hooks and do not reach B.
std::vector<std::string> PrePost(std::string const &op, std::string const &args) { return Hooks(op, args, args); }

// Sets up the two recorders and a model in which hooks run. Tests derived from it read gCalls
// after an operator and compare it with the lists that Hooks and PrePost build.
class HookTest : public TopoTest {
protected:
  void SetUp() override {
    TopoTest::SetUp();
    gCalls.clear();
    // The order of these two registrations is what the expected lists rest on; registering B first
    // would swap A and B wherever both receive a hook.
    w->RegAttr(brPtr<brAtData>(new Recorder("S@A", true)));
    w->RegAttr(brPtr<brAtData>(new Recorder("S@B", false)));
    // The operators pass over the hooks while no shell part holds an attribute: a shell of
    // its own holds one for the whole test.
    brPoint p = P(-5, -5, -5);
    // This shell is touched by no case, so the attribute on it outlives every kill in the table.
    // If it hung on a shell that a case kills, the operators after that would pass over the hooks
    // and record nothing.
    brHalf *h = eu->MVFSS(0, &p, nullptr);
    h->HfVx()->VxShl()->SetAttr(brPtr<brAtData>(new brAtInt("S!Gate")), 1);
  }
  void TearDown() override {
    gCalls.clear();
    TopoTest::TearDown();
  }
};

// One table of cases run on one model. The cases are not independent: many start from what an
// earlier one built, passed along in the locals that the lambdas capture by reference. Moving,
// removing or inserting a case can therefore break later ones. Each case has an action and a
// function giving the expected records.
TEST_F(HookTest, EveryOperatorCallsItsHooksInOrderOnItsListsWithItsArguments) {
  std::vector<brVertex *> v, u;
  brShell *s1 = Cube(v);
  brShell *s2 = Cube(u, 3.0);
  brFace *f = v[0]->VxHf()->HfLp()->LpFc();
  // This pointer is used again much later, by XCHGHF and ChgCvData. It survives the MVE and KVE
  // cases on the same edge because MVE leaves the old edge in place and KVE is given the half-edge
  // of the new one.
  brEdge *e = Hf(v[0], v[1])->HfEd();
  // In the cases g1 is the parent. g2 goes in first and g3 is then put before it, so releasing g3
  // has g2 as its following member, while releasing g2 at the end has none and is noted with 0.
  // The layers l1, l2 and l3 are used the same way.
  brGroup *g1 = eu->GENGRP(), *g2 = eu->GENGRP(), *g3 = eu->GENGRP();
  brLayer *l1 = eu->GENLYR(), *l2 = eu->GENLYR(), *l3 = eu->GENLYR();
  brEuler1 level1;
  brPoint moved;
  moved.SetPnt(brVector(-0.5, 0, 0), m->MdlTol());
  // `lone` and `tip` serve the small shells built away from the cubes, `mid` lies halfway along
  // the edge from v[0] to v[1], and `inside` is the end of the edge hung into a face for KEMR.
  brPoint lone = P(9, 9, 9), tip = P(10, 9, 9), inside = P(0.5, 0.5, 1),
          mid = P(0.5, 0, 0);
  brMatrix shift;
  shift.Move(brVector(1, 2, 3));
  // What a case made or touched, for its expectation.
  brHalf *h = nullptr, *k = nullptr, *x = nullptr, *y = nullptr, *z = nullptr;
  brFace *fa = nullptr;
  brLoop *lp = nullptr, *lo = nullptr;
  brShell *copy = nullptr;
  brGroup *g4 = nullptr;
  brLayer *l4 = nullptr;
  // The number of an element about to be killed. It must be read before the operator runs, since
  // the pointer may not be followed afterwards.
  int dead = 0;
  std::string pre;  // the arguments of a killing operator, taken while they live

  // `want` is a function and not a ready list because the numbers it needs often exist only after
  // `run`: the half-edge from MVFSS, for example, gets its number when it is made.
  struct Case {
    char const *name;
    std::function<void()> run;
    std::function<std::vector<std::string>()> want;
  };
  std::vector<Case> cases = {
      // A minimal shell with its edge made and killed again.
      {"MVFSS", [&] { h = eu->MVFSS(0, &lone, nullptr); },
       [&] { return std::vector<std::string>{"A OnMVFSS " + N(h)}; }},
      {"MEV", [&] { eu->MEV(h, &tip, nullptr); }, [&] { return Hooks("MEV", N(h), N(h->PrevHf())); }},
      {"KEV",
       [&] {
         // MEV put the new edge's half-edge just before h, so this is the edge to kill. The Pre
         // hook sees the dying half-edge, the Post hook the surviving h.
         k = h->PrevHf();
         dead = Id(k);
         eu->KEV(k, nullptr, nullptr);
       },
       [&] { return Hooks("KEV", std::to_string(dead), N(h)); }},
      {"KVFSS", [&] {
         dead = Id(h);
         eu->KVFSS(h, nullptr, nullptr, nullptr);
       },
       [&] { return std::vector<std::string>{"A OnKVFSS " + std::to_string(dead)}; }},
      {"MVFCS", [&] { h = eu->MVFCS(0, &lone); }, [&] { return std::vector<std::string>{"A OnMVFCS " + N(h)}; }},
      {"KVFCS", [&] {
         dead = Id(h);
         eu->KVFCS(h, nullptr, nullptr);
       },
       [&] { return std::vector<std::string>{"A OnKVFCS " + std::to_string(dead)}; }},
      // Edges split and joined, vertices split and joined.
      {"MVE",
       [&] {
         // h begins at v[0]. After the split, the half-edge following h's mate begins at the new
         // vertex, and that is the one PostMVE receives and the next case joins away.
         h = Hf(v[0], v[1]);
         eu->MVE(h, &mid);
         k = h->MateHf()->NextHf();
       },
       [&] { return Hooks("MVE", N(h), N(k) + ",0,0", false, true); }},
      {"KVE",
       [&] {
         // Composed before the call, because k is gone when `want` runs. PreKVE takes the same
         // arguments that PostMVE had, and PostKVE takes h as PreMVE did: the pair mirrors the
         // split.
         pre = N(k) + ",0,0";
         eu->KVE(k, nullptr);
       },
       [&] { return Hooks("KVE", pre, N(h), true, false); }},
      {"SVME",
       [&] {
         // Going to the mate and then to its next half-edge turns around the vertex, so x and y
         // both begin at v[0]. After the split, the halves of the new edge stand just before y and
         // just before x, in that order in PostSVME.
         x = v[0]->VxHf();
         y = x->MateHf()->NextHf();
         eu->SVME(x, y);
       },
       [&] { return Hooks("SVME", N(x) + "," + N(y), N(y->PrevHf()) + "," + N(x->PrevHf()), false, true); }},
      {"JVKE",
       [&] {
         // h and k are the halves of the edge SVME made in the previous case. What follows each of
         // them is noted first, since both die; PostJVKE receives the follower of k before the
         // follower of h, which is the x and y order that PreSVME had.
         h = y->PrevHf();
         k = h->MateHf();
         x = k->NextHf();
         z = h->NextHf();
         pre = N(h) + "," + N(k);
         eu->JVKE(h, k);
       },
       [&] { return Hooks("JVKE", pre, N(x) + "," + N(z), true, false); }},
      // Faces split and joined, rings cut and joined.
      {"MEF",
       [&] {
         // Both half-edges must lie in one loop, since MEF splits a face between them. The new
         // edge's halves are then the one before y and its mate, passed to PostMEF in that order.
         x = Hf(v[1], v[0]);
         y = Hf(v[3], v[2]);
         eu->MEF(x, y, nullptr);
         h = y->PrevHf();
         k = h->MateHf();
       },
       [&] { return Hooks("MEF", N(x) + "," + N(y), N(h) + "," + N(k) + ",0,0", false, true); }},
      {"KEF",
       [&] {
         // The followers of the two dying half-edges, read while the edge is still there. They
         // survive the join and are the arguments of PostKEF.
         x = k->NextHf();
         y = h->NextHf();
         pre = N(h) + "," + N(k) + ",0,0";
         eu->KEF(h, k, nullptr);
       },
       [&] { return Hooks("KEF", pre, N(x) + "," + N(y), true, false); }},
      {"KEMR",
       [&] {
         // KEMR needs an edge whose removal separates a loop, so one is first hung from v[4] into
         // the face. y leads from the tip back to v[4] and x leads out to the tip.
         h = HfFromTo(LoopWith(v[4], v[5]), v[4], v[5]);
         eu->MEV(h, &inside, nullptr);
         y = h->PrevHf();
         x = y->MateHf();
         // Drops the records of the preparing MEV, which would otherwise stand in front of the
         // KEMR pair and fail the comparison.
         gCalls.clear();
         pre = N(x) + "," + N(y);
         eu->KEMR(x, y, nullptr);
       },
       // What followed x is y, which stays as the lone half-edge of the new ring.
       [&] { return Hooks("KEMR", pre, N(h) + "," + N(y), true, false); }},
      {"MEKR",
       [&] {
         // The other loop of the face is the ring KEMR has just cut off, and its lone half-edge is
         // the second argument. Joining it makes the hung edge again; no later case removes it, so
         // it stays in the first cube.
         k = nullptr;
         for (brLoop *l = h->HfLp()->LpFc()->TopLp(); l; l = l->NextLp())
           if (l != h->HfLp()) k = l->LpHf();
         eu->MEKR(h, k, nullptr);
         x = k->PrevHf();
         y = h->PrevHf();
       },
       [&] { return Hooks("MEKR", N(h) + "," + N(k), N(x) + "," + N(y), true, false); }},
      // A face of the second cube turned into a hole of the first one's and back.
      {"KFMRH",
       [&] {
         // The face that owns lp is consumed and lp becomes a ring of f, so the Post hook has just
         // the loop to report. The two cubes now share a shell, and s2 must not be used until
         // MFKRH sets it again.
         lp = LoopWith(u[1], u[0]);
         eu->KFMRH(f, lp);
       },
       [&] { return Hooks("KFMRH", N(f) + "," + N(lp), N(lp), true, false); }},
      {"RINGMV",
       [&] {
         // The outer loop is noted before the exchange, because afterwards f->OutLp() gives lp.
         // The next case passes the two loops the other way round to restore the outer loop before
         // MFKRH takes lp out.
         lo = f->OutLp();
         eu->RINGMV(lo, lp);
       },
       [&] { return PrePost("RINGMV", N(lo) + "," + N(lp)); }},
      {"RINGMV back", [&] { eu->RINGMV(lp, lo); }, [&] { return PrePost("RINGMV", N(lp) + "," + N(lo)); }},
      {"MFKRH",
       [&] {
         // Takes the ring out again as a face of its own. The second cube gets a shell by this, so
         // s2 is read anew from the loop; the whole-shell, group and layer cases further on work
         // with it.
         fa = eu->MFKRH(lp);
         s2 = lp->LpFc()->FcShl();  // the second cube went through the first one's shell
       },
       [&] {
         // The returned face is the one the ring has left, and PostMFKRH gets the same one; the
         // ring's new face is reached through lp->LpFc().
         EXPECT_EQ(fa, f);
         return Hooks("MFKRH", N(lp), N(f) + "," + N(lp), false, true);
       }},
      {"XCHGHF", [&] { eu->XCHGHF(e); }, [&] { return PrePost("XCHGHF", N(e)); }},
      // Geometry.
      {"MkFcSf", [&] { eu->MkFcSf(f, nullptr); }, [&] { return PrePost("MkFcSf", N(f)); }},
      {"ChgSfData of level 1",
       [&] {
         // Replacing the surface calls one pair of hooks. The case after this passes the face's
         // own surface and expects an empty list, so an operator given the object already in place
         // does not announce a change.
         brSurface automatic;
         level1.ChgSfData(f, &automatic);
       },
       [&] { return PrePost("ChgSfData", N(f)); }},
      {"ChgSfData of the face's own surface", [&] { level1.ChgSfData(f, f->FcSf()); },
       [] { return std::vector<std::string>{}; }},
      {"SetFcSfData", [&] { eu->SetFcSfData(f); }, [&] { return PrePost("SetFcSfData", N(f)); }},
      {"ChgCvData",
       [&] {
         // As with the surface, a different curve is announced and the edge's own curve, in the
         // next case, is not. ChgSetType differs: it calls its pair even when the shell already
         // has the requested type.
         brCurve automatic;
         eu->ChgCvData(e, &automatic);
       },
       [&] { return PrePost("ChgCvData2", N(e)); }},
      {"ChgCvData of the edge's own curve", [&] { eu->ChgCvData(e, e->EdCv()); },
       [] { return std::vector<std::string>{}; }},
      {"ChgPtData", [&] { eu->ChgPtData(v[0], &moved); }, [&] { return PrePost("ChgPtData", N(v[0])); }},
      // Whole shells.
      {"MVSHL", [&] { eu->MVSHL(s2, brVector(1, 2, 3)); }, [&] { return PrePost("MVSHL", N(s2) + ",1,2,3"); }},
      {"ROTSHL", [&] { eu->ROTSHL(s2, brVector(1, 0, 0), brVector(0, 0, 1), 0.5); },
       [&] { return PrePost("ROTSHL", N(s2) + ",1,0,0,0,0,1,0.5"); }},
      {"SCLSHL", [&] { eu->SCLSHL(s2, brVector(0, 1, 0), 2.0); }, [&] { return PrePost("SCLSHL", N(s2) + ",0,1,0,2"); }},
      {"MIRSHL", [&] { eu->MIRSHL(s2, brVector(0, 0, 1), brVector(1, 0, 0)); },
       [&] { return PrePost("MIRSHL", N(s2) + ",0,0,1,1,0,0"); }},
      {"NEGSHL", [&] { eu->NEGSHL(s2); }, [&] { return PrePost("NEGSHL", N(s2)); }},
      {"TRSSHL", [&] { eu->TRSSHL(s2, shift); }, [&] { return PrePost("TRSSHL", N(s2)); }},
      {"CPYSHL", [&] { copy = eu->CPYSHL(s2); },
       [&] { return Hooks("CPYSHL", N(s2), N(s2) + "," + N(copy), false, true); }},
      {"ChgSetType", [&] { eu->ChgSetType(copy, -1, 1, 0, 0); }, [&] { return PrePost("ChgSetType", N(copy) + ",-1,1"); }},
      {"ChgSetType to the type it has", [&] { eu->ChgSetType(copy, -1, 1, 0, 0); },
       [&] { return PrePost("ChgSetType", N(copy) + ",-1,1"); }},
      {"KillShl", [&] {
         // The shell killed is the copy made by CPYSHL, so both cubes remain for the cases on
         // groups and layers.
         dead = Id(copy);
         eu->KillShl(copy);
       },
       [&] { return std::vector<std::string>{"A OnKillShl " + std::to_string(dead)}; }},
      // Groups and layers.
      {"GENGRP", [&] { g4 = eu->GENGRP(); }, [&] { return std::vector<std::string>{"A OnGENGRP " + N(g4)}; }},
      {"ADDGRP", [&] { eu->ADDGRP(g1, g2, nullptr); }, [&] { return PrePost("ADDGRP", N(g1) + "," + N(g2) + ",0"); }},
      {"ADDGRP before a neighbour", [&] { eu->ADDGRP(g1, g3, g2); },
       [&] { return PrePost("ADDGRP", N(g1) + "," + N(g3) + "," + N(g2)); }},
      {"RELGRP", [&] { eu->RELGRP(g1, g3); }, [&] { return PrePost("RELGRP", N(g1) + "," + N(g3) + "," + N(g2)); }},
      {"ADDSHL", [&] { eu->ADDSHL(g1, s1, nullptr); }, [&] { return PrePost("ADDSHL", N(g1) + "," + N(s1) + ",0"); }},
      {"ADDSHL before a neighbour", [&] { eu->ADDSHL(g1, s2, s1); },
       [&] { return PrePost("ADDSHL", N(g1) + "," + N(s2) + "," + N(s1)); }},
      {"RELSHL", [&] { eu->RELSHL(g1, s2); }, [&] { return PrePost("RELSHL", N(g1) + "," + N(s2) + "," + N(s1)); }},
      {"TRSGRP", [&] { eu->TRSGRP(g1, shift); }, [&] { return PrePost("TRSGRP", N(g1)); }},
      {"CHGGRP", [&] { eu->CHGGRP(g1, 5); }, [&] { return PrePost("CHGGRP", N(g1) + ",5"); }},
      {"GENLYR", [&] { l4 = eu->GENLYR(); }, [&] { return std::vector<std::string>{"A OnGENLYR " + N(l4)}; }},
      {"ADDLYR", [&] { eu->ADDLYR(l1, l2, nullptr); }, [&] { return PrePost("ADDLYR", N(l1) + "," + N(l2) + ",0"); }},
      {"ADDLYR before a neighbour", [&] { eu->ADDLYR(l1, l3, l2); },
       [&] { return PrePost("ADDLYR", N(l1) + "," + N(l3) + "," + N(l2)); }},
      {"RELLYR", [&] { eu->RELLYR(l1, l3); }, [&] { return PrePost("RELLYR", N(l1) + "," + N(l3) + "," + N(l2)); }},
      {"ADDLGRP", [&] { eu->ADDLGRP(l1, g2, nullptr); }, [&] { return PrePost("ADDLGRP", N(l1) + "," + N(g2) + ",0"); }},
      {"ADDLGRP before a neighbour", [&] { eu->ADDLGRP(l1, g3, g2); },
       [&] { return PrePost("ADDLGRP", N(l1) + "," + N(g3) + "," + N(g2)); }},
      {"RELLGRP", [&] { eu->RELLGRP(l1, g3); }, [&] { return PrePost("RELLGRP", N(l1) + "," + N(g3) + "," + N(g2)); }},
      {"ADDLSHL", [&] { eu->ADDLSHL(l1, s1, nullptr); }, [&] { return PrePost("ADDLSHL", N(l1) + "," + N(s1) + ",0"); }},
      {"ADDLSHL before a neighbour", [&] { eu->ADDLSHL(l1, s2, s1); },
       [&] { return PrePost("ADDLSHL", N(l1) + "," + N(s2) + "," + N(s1)); }},
      {"RELLSHL", [&] { eu->RELLSHL(l1, s2); }, [&] { return PrePost("RELLSHL", N(l1) + "," + N(s2) + "," + N(s1)); }},
      // The last member released: no neighbour to return.
      {"RELGRP of the last child", [&] { eu->RELGRP(g1, g2); }, [&] { return PrePost("RELGRP", N(g1) + "," + N(g2) + ",0"); }},
      {"DELLYR", [&] {
         // l4 comes from the GENLYR case and has never been linked to anything; g4 below is the
         // same among the groups.
         dead = Id(l4);
         eu->DELLYR(l4);
       },
       [&] { return std::vector<std::string>{"A OnDELLYR " + std::to_string(dead)}; }},
      {"DELGRP", [&] {
         dead = Id(g4);
         eu->DELGRP(g4);
       },
       [&] { return std::vector<std::string>{"A OnDELGRP " + std::to_string(dead)}; }},
      // A refused operator calls no hook.
      {"ADDGRP refused (already a parent)",
       [&] {
         // The case on the last child released g2, so it is first attached again and those records
         // are dropped. The second call must then throw with the list still empty, which shows
         // that the refusal comes before PreADDGRP.
         eu->ADDGRP(g1, g2, nullptr);
         gCalls.clear();
         EXPECT_THROW(eu->ADDGRP(g1, g2, nullptr), brErrInvEuler);
       },
       [] { return std::vector<std::string>{}; }},
      {"ADDLSHL refused (already a member)", [&] { EXPECT_THROW(eu->ADDLSHL(l1, s1, nullptr), brErrInvEuler); },
       [] { return std::vector<std::string>{}; }},
      {"KVE refused (a vertex of three edges)", [&] { EXPECT_THROW(eu->KVE(Hf(v[1], v[2]), nullptr), brErrInvEuler); },
       [] { return std::vector<std::string>{}; }},
      {"SCLSHL refused (no factor)", [&] { EXPECT_THROW(eu->SCLSHL(s1, brVector(), 0.0), brErrInvEuler); },
       [] { return std::vector<std::string>{}; }},
  };
  // For each case the list is emptied, the action run and the expectation built, in this order,
  // since `want` reads what `run` has set. The invariants are checked after refused operators too.
  // A mismatch does not stop the loop, so one early failure can bring further ones in cases that
  // build on it.
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    c.run();
    EXPECT_EQ(gCalls, c.want());
    EXPECT_EQ(Invariants(), "");
  }
}

// A face whose outer loop is one of its holes when it gets its surface: the loop of greatest
// area becomes the outer loop again.
TEST_F(HookTest, NewSurfaceMakesTheLargestLoopOuter) {
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  brLoop *big = f->OutLp(), *hole = nullptr;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    if (l != big) hole = l;
  ASSERT_NE(hole, nullptr);
  // Hands the role of outer loop to the hole, which gives the wrong starting state this test
  // needs; the assertion after it makes sure that it really holds before the surface is made.
  eu->RINGMV(big, hole);
  ASSERT_EQ(f->OutLp(), hole);
  eu->MkFcSf(f, nullptr);
  EXPECT_EQ(f->OutLp(), big);
  EXPECT_NE(f->FcSf(), nullptr);
  EXPECT_EQ(Invariants(), "");
}

// Loops the 3-D areas misjudge: on a surface curled like a C whose ends nearly meet, a hole
// near the curl's start encloses more area in 3-D than the outer loop and runs along it. In
// the surface's parameters the outer loop is the largest and the hole runs against it: the
// outer loop stays outer. A second loop that runs along the outer one in the parameters too
// is refused, after the surface has been attached.
TEST_F(HookTest, LoopsAlongTheOuterOneAreJudgedInTheSurfacesParameters) {
  // Control points of a cubic in the x-y plane. It starts at (1, -0.1), swings out to negative x
  // and ends at (1, 0.1), so its ends are 0.2 apart.
  brVector const ctl[4] = {brVector(1, -0.1, 0), brVector(-1.5, -2, 0), brVector(-1.5, 2, 0), brVector(1, 0.1, 0)};
  brVector net[16];
  // Each row repeats the curl at a height of 0, 2/3, 4/3 or 2. With evenly spaced rows z is simply
  // 2v, and the surface is the curl drawn straight up.
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = ctl[c] + brVector(0, 0, 2.0 * r / 3.0);
  // Four equal knots at each end leave a single cubic span from 0 to 1, so the surface passes
  // through the corner control points and both parameters run over the unit square.
  double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  brSurface curl = brSfLib0::InUse().CompoIdx(4, 4, knots, knots, net, 0.0);
  auto at = [&](double u, double v) {
    brVector p;
    curl.Eval(u, v, &p, nullptr, nullptr, nullptr);
    return p;
  };
  // The border of the parameter square, finely sampled along the curl (counter-clockwise in
  // the parameters), and an inner ring from u0: listed counter-clockwise, so that the loop it
  // leaves in the face runs clockwise (a hole), unless along.
  std::vector<brVector> ring;
  // 17 points along v = 0 and 17 back along v = 1; the edges at u = 1 and u = 0 close the ring.
  // Dividing by 16.0 matters, as integer division would give 0 for all i below 16.
  for (int i = 0; i <= 16; i++) ring.push_back(at(i / 16.0, 0));
  for (int i = 16; i >= 0; i--) ring.push_back(at(i / 16.0, 1));
  auto inner = [&](double u0, bool along) {
    // The ten points run up at u0, along v = 0.9 to u0 + 0.1 and back along v = 0.1, which is
    // clockwise in the parameters. Hence the list is reversed for a proper hole and left as it is
    // for `along`.
    std::vector<brVector> h{at(u0, 0.1), at(u0, 0.9)};
    for (int i = 1; i <= 4; i++) h.push_back(at(u0 + 0.025 * i, 0.9));
    for (int i = 4; i >= 1; i--) h.push_back(at(u0 + 0.025 * i, 0.1));
    if (!along) std::reverse(h.begin(), h.end());
    return h;
  };
  // Near u = 0 the curl runs back against its chord, so a hole there runs along the outer loop
  // in 3-D; near u = 0.5 a counter-clockwise loop runs along it in both.
  struct Case {
    char const *what;
    double u0;
    bool along;
  } const cases[] = {{"a hole larger in 3-D", 0.02, false}, {"a second loop along the outer one", 0.45, true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<brVertex *> v;
    brFace *f = FaceWithHoles(ring, {inner(c.u0, c.along)}, v);
    brLoop *outer = LoopWith(v[0], v[1]), *in = nullptr;
    ASSERT_EQ(f->OutLp(), outer);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != outer) in = l;
    ASSERT_NE(in, nullptr);
    // The area vector of a strip of the curl is its chord times its height. The outer loop has 0.2
    // by 2, or 0.4. The hole from u = 0.02 to 0.12 has a chord of about 0.73 and a height of 1.6,
    // or about 1.17, so judged in 3-D it would pass for the outer loop.
    brVector no, ni;
    double ao = 0.0, ai = 0.0;
    outer->LpNrm(no, &ao, nullptr);
    in->LpNrm(ni, &ai, nullptr);
    // Guards the test itself: if the loops did not run the same way in 3-D, a judgement by 3-D
    // normals would give the right answer too and the checks below would prove nothing.
    ASSERT_GT(no * ni, 0.0) << "the inner loop must run along the outer one in 3-D";
    if (!c.along) {
      ASSERT_GT(ai, ao) << "the hole must enclose more area in 3-D";
    }
    // The refusal comes after the attachment and after the outer loop has been chosen.
    if (c.along)
      EXPECT_THROW(eu->AttachFcSf(f, &curl), brErrInvEuler);
    else
      eu->AttachFcSf(f, &curl);
    // Holds in both cases: the refused attachment is not taken back, so the face keeps its surface
    // and its outer loop after the exception.
    EXPECT_NE(f->FcSf(), nullptr);
    EXPECT_EQ(f->OutLp(), outer);
  }
}

}  // namespace

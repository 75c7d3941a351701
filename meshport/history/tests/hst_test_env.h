// A world with one model and a stand-in for the basic-operation object whose replay bodies
// only write down what they were asked to do (and fail on request), so that records, steps and
// journal blocks can be checked on their own.
#ifndef HST_TEST_ENV_H
#define HST_TEST_ENV_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brAtValue.h"
#include "brHistory.h"
#include "brModel.h"
#include "brOpData.h"
#include "brReplay.h"
#include "brTopo.h"
#include "brWorld.h"

// Replay bodies that log "NAME a b c" and throw brErrInvBasic when a number equals Poison.
class LogBasic : public brBasic {
public:
  std::vector<std::string> log;
  int poison = 0x7fffffff;
  // Extra work per body, for the bodies that change the model in a test.
  void (*effect)(LogBasic &, char const *, int const *, int) = nullptr;

  void Put(char const *name, int const *p, int n) {
    for (int i = 0; i < n; ++i)
      if (p[i] == poison) {
        brErrInvBasic e("LogBasic", 1);
        e.SetElID(p[i]);
        throw e;
      }
    std::string s = name;
    for (int i = 0; i < n; ++i) s += " " + std::to_string(p[i]);
    log.push_back(s);
    if (effect) effect(*this, name, p, n);
  }
  std::string Last() const { return log.empty() ? std::string() : log.back(); }

#define LOG_INT_BODY(N, P, C, F, I, O) \
  void Replay##N(int const *p) override { Put(#N, p, static_cast<int>(sizeof(F)) - 1); }
  BR_OP_INT_LIST(LOG_INT_BODY)
#undef LOG_INT_BODY
  void ReplaySETAT(int el, int type, brAtData const *v) override { Attr("SETAT", el, type, v); }
  void ReplayDELAT(int el, int type, brAtData const *v) override { Attr("DELAT", el, type, v); }
  void ReplayCHGAT(int el, int type, char const *name, int a, int b, brAtData const *part,
                   brAtData const *) override {
    int p[4] = {el, type, a, b};
    Put((std::string("CHGAT ") + name + " " + Val(part)).c_str(), p, 4);
  }
  void ReplayMVSHL(int s, brVector const &v) override {
    log.push_back("MVSHL " + std::to_string(s) + " " + Vec(v));
  }
  void ReplaySCLSHL(int s, brVector const &c, double f) override {
    log.push_back("SCLSHL " + std::to_string(s) + " " + Vec(c) + " " + std::to_string(f));
  }
  void ReplayROTSHL(int s, brVector const &, brVector const &, double a) override {
    log.push_back("ROTSHL " + std::to_string(s) + " " + std::to_string(a));
  }
  void ReplayTRSSHL(int s, brMatrix const &m) override {
    log.push_back("TRSSHL " + std::to_string(s) + " " + std::to_string(m.M(3, 0)));
  }

  static std::string Vec(brVector const &v) {
    return std::to_string(v.X()) + "," + std::to_string(v.Y()) + "," + std::to_string(v.Z());
  }
  static std::string Val(brAtData const *v) {
    if (!v) return "null";
    std::string s = v->AtName();
    if (v->AtClass() == 1)
      for (int i = 0; i < v->AtSize(); ++i)
        s += ":" + std::to_string(static_cast<int const *>(v->AtData())[i]);
    return s;
  }

private:
  void Attr(char const *op, int el, int type, brAtData const *v) {
    int p[2] = {el, type};
    Put((std::string(op) + " " + Val(v)).c_str(), p, 2);
  }
};

class HstTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brWorld::Open(nullptr), 0);
    world = brCurWorld;
    model = brTpBuild::NewModel(world);
    world->SetCurMdl(model);
    saved = world->BasicCell.InUse;
    world->BasicCell.InUse = &basic;
  }
  void TearDown() override {
    world->BasicCell.InUse = saved;
    delete model->LcHst();
    brWorld::Cleanup(world);
    brWorld::Close();
  }

  // Records come from the record pool, as the recorders make them.
  // Never "new R()": value-initialisation zeroes the header word with the pool's slot index.
  template <class R, class... A> static brPtr<R> New(A const &...a) {
    if constexpr (sizeof...(A) == 0)
      return brPtr<R>(new R);
    else
      return brPtr<R>(new R(a...));
  }
  static brPtr<brAtData> Ints(char const *name, std::vector<int> const &v) {
    brAtInt *a = new brAtInt(name);
    brPtr<brAtData> p(a);
    a->SetData(v.data(), static_cast<int>(v.size()));
    return p;
  }
  // Encodes r and reads it back through the prototype table.
  brPtr<brOpData> RoundTrip(brOpData const &r, int text, int inverse, int shift = 0) {
    int len = 0;
    char *buf = r.Encode(text, inverse, &len);
    std::string s(buf, static_cast<std::size_t>(len));
    std::free(buf);
    s += text ? "\n" : "";
    int used = 0;
    brPtr<brOpData> got(basic.ReadRecord(2, text, shift, s.data(), static_cast<int>(s.size()), &used));
    if (got) {
      EXPECT_EQ(used, len);
    }
    return got;
  }
  static std::string Text(brOpData const &r, int text = 1, int inverse = 0) {
    int len = 0;
    char *buf = r.Encode(text, inverse, &len);
    std::string s(buf ? buf : "", buf ? static_cast<std::size_t>(len) : 0);
    std::free(buf);
    return s;
  }
  void SetMax(brElType t, int v) { brTpBuild::SetMaxID(model, t, v); }

  brWorld *world = nullptr;
  brModel *model = nullptr;
  brBasic *saved = nullptr;
  LogBasic basic;
};

#endif

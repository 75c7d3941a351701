// "CvCmp" and "SfCmp": exact geometry of the current edge and face of a shell, described by
// parameter lists and indices into the shell's point list (points and derivative vectors alike),
// or referring to geometry described earlier under a number and placed by a transform.
#include <xercesc/sax/AttributeList.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brAtValue.h"
#include "brError.h"
#include "brSaxElems.h"
#include "brWorld.h"

namespace {

constexpr char kSrcCv[] = "brSaxElemCvCmp";
constexpr char kSrcSf[] = "brSaxElemSfCmp";
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kMaxNumber = 1 << 24;

brSaxElemShell *ShellOf(brSaxStack const &st) {
  brSaxElemBase *s = brSaxElemBase::FindOnStack(SAX_SHELL, st);
  return s && s->ElemType() == SAX_SHELL ? static_cast<brSaxElemShell *>(s) : nullptr;
}

// Point i of the shell's list; an index outside it is a format fault.
brVector const &At(brArray<brVector> const &p, int i, char const *src, int line) {
  if (i < 0 || i >= p.Size()) throw brErrInvFormat(src, line);
  return p[i];
}

// The points named by an index list, in list order.
brArray<brVector> Gather(brArray<brVector> const &p, int const *ix, int n, char const *src, int line) {
  brArray<brVector> out(n);
  for (int i = 0; i < n; i++) out[i] = At(p, ix[i], src, line);
  return out;
}

// The parameter list as the file gives it between its fixed ends 0 and 1.
void FixEnds(brArray<double> &t) {
  if (t.Size() < 2) t.Resize(2);
  t[0] = 0.0;
  t[t.Size() - 1] = 1.0;
}

bool Off(brVector const &a, brVector const &b, double tol) { return !(a - b).IsZero(tol); }

brVector UnitOf(brVector v) { return v.IsZero(0.0) ? v : v.Unit(0.0); }

// A reference that cannot be resolved yet: a matrix attribute that carries the placement, with
// the number and the orientation in its type word, for the shell to resolve when it builds.
brPtr<brAtData> Deferred(char const *name, brMatrix m, int number, int xp) {
  m.Prj_() = static_cast<int>(static_cast<unsigned>(number) | (static_cast<unsigned>(xp) << 24));
  brPtr<brAtData> a(new brAtMatrix(name));
  a->SetData(&m, 1);
  return a;
}

}  // namespace

int brSaxCompoNumber(char const *text, char const *src) {
  if (!text || std::strlen(text) < 3) throw brErrInvFormat(src, 10);
  errno = 0;
  char *end = nullptr;
  long v = std::strtol(text + 3, &end, 10);
  // The number sits in the low 24 bits of a deferred reference's type word.
  if (errno == ERANGE || v < 0 || v >= kMaxNumber) throw brErrInvFormat(src, 11);
  return static_cast<int>(v);
}

// ---- CvCmp --------------------------------------------------------------------------------------

brSaxElemCvCmp::brSaxElemCvCmp(brSaxReadCtx *ctx) : brSaxElemBase("CvCmp", ctx) {
  AddAttr(new brSaxAttrRealList("t", &m_t, 1, 1));
  AddAttr(new brSaxAttrIntArray("P", &m_p, &m_nP));
  AddAttr(new brSaxAttrIntArray("dPdt", &m_dp, &m_nDp));
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrString("Ref", &m_ref));
  AddAttr(new brSaxAttrInt("xpType", &m_xp, 0));
}

brSaxElemCvCmp::~brSaxElemCvCmp() {}

void brSaxElemCvCmp::Start(brSaxStack &st, xercesc::AttributeList &at) {
  constexpr char const *kSrc = kSrcCv;
  brSaxElemXVL3 *root = brSaxRootOf(st);
  brSaxElemShell *s = ShellOf(st);
  if (!root || !s || s->EdRuns == 0) return;
  brMatrix M;
  ReadTransform(at, M, 0);
  // The run's two ends: the last two indices before its closing -1.
  brArray<int> const &ix = s->Ed.GetIdx_();
  int n = ix.Size();
  if (n < 3 || ix[n - 2] < 0 || ix[n - 3] < 0) throw brErrInvFormat(kSrcCv, 100);
  brArray<brVector> const &P = s->Points();
  brVector A = At(P, ix[n - 3], kSrcCv, 101), B = At(P, ix[n - 2], kSrcCv, 102);
  brEps *eps = brCurWorld->Eps();
  double d = eps->DistTol(), sec = eps->SecTol();
  brCurve &C = s->LastRunCurve();

  if (m_ref) {
    int num = brSaxCompoNumber(m_ref, kSrc);
    C = brCurve();
    auto it = root->CvTab.find(num);
    if (it != root->CvTab.end()) C = it->second;
    if (C.CvData()) {
      if (m_xp == 1) C.Reverse();
      C.Trans(M);
      if (Off(C.StrPnt(), A, d)) C = C.ChgPnt(1, A, 0);
      if (Off(C.EndPnt(), B, d)) C = C.ChgPnt(2, B, 0);
    } else {
      // Not defined yet: the shell looks the number up again when it builds.
      s->EdAttrs.Insert(Deferred("E%XpType", M, num, m_xp), -1);
    }
    return;
  }

  FixEnds(m_t);
  int N = m_t.Size();
  if (m_nP == 1 && m_nDp == 1 && N >= 4) {
    // An arc about the centre P[0] with the axis dPdt[0], through the angle steps of "t".
    brVector c = At(P, m_p[0], kSrcCv, 110), e = UnitOf(At(P, m_dp[0], kSrcCv, 111));
    bool exact = false;
    if (!(B - A).IsZero(sec)) {
      brVector mid = (A + B) * 0.5, w = UnitOf(B - A);
      if (c.IsOnPlane(mid, w, sec)) {
        c = c - w * ((c - mid) * w);
        brVector nrm = UnitOf((A - c) % (B - c));
        if ((nrm - e).IsZero(sec)) {
          e = nrm;
          exact = true;
        } else if ((nrm + e).IsZero(sec)) {
          e = -1.0 * nrm;
          exact = true;
        } else {
          brVector r = UnitOf(A - c);
          e = UnitOf(e - r * (e * r));
        }
      }
    }
    double phi = UnitOf(A - c).Angle(UnitOf(B - c), e, d);
    if (exact && phi / kTwoPi > m_t[N - 3]) m_t[N - 2] = phi / kTwoPi;
    brArray<double> angles(N - 2);
    for (int i = 0; i + 2 < N; i++) angles[i] = (m_t[i + 1] - m_t[i]) * kTwoPi;
    C = brCurve();
    C.SetCompoVec(A, c, e, angles, 0.0, 0.0);
    if (Off(C.EndPnt(), B, d)) C = C.ChgPnt(2, B, 0);
  } else {
    // Through the edge's ends and the inner points, with a tangent at every parameter.
    if (m_nP != N - 2 || m_nDp != N) throw brErrInvFormat(kSrcCv, 120);
    brArray<brVector> Q(N), T = Gather(P, m_dp, m_nDp, kSrcCv, 121);
    Q[0] = A;
    for (int i = 1; i + 1 < N; i++) Q[i] = At(P, m_p[i - 1], kSrcCv, 122);
    Q[N - 1] = B;
    C = brCurve();
    C.SetCompoPnt(m_t, Q, T, 0.0, 0.0);
  }
  if (m_id) root->CvTab[brSaxCompoNumber(m_id, kSrc)] = C;
}

// ---- SfCmp --------------------------------------------------------------------------------------

brSaxElemSfCmp::brSaxElemSfCmp(brSaxReadCtx *ctx) : brSaxElemBase("SfCmp", ctx) {
  AddAttr(new brSaxAttrRealList("u", &m_u, 1, 1));
  AddAttr(new brSaxAttrRealList("v", &m_v, 1, 1));
  AddAttr(new brSaxAttrIntArray("P", &m_p, &m_nP));
  AddAttr(new brSaxAttrIntArray("dPdu", &m_du, &m_nDu));
  AddAttr(new brSaxAttrIntArray("dPdv", &m_dv, &m_nDv));
  AddAttr(new brSaxAttrIntArray("dPduv", &m_duv, &m_nDuv));
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrString("Ref", &m_ref));
  AddAttr(new brSaxAttrInt("xpType", &m_xp, 0));
}

brSaxElemSfCmp::~brSaxElemSfCmp() {}

void brSaxElemSfCmp::Start(brSaxStack &st, xercesc::AttributeList &at) {
  constexpr char const *kSrc = kSrcSf;
  brSaxElemXVL3 *root = brSaxRootOf(st);
  brSaxElemShell *s = ShellOf(st);
  if (!root || !s || s->SfKind < 0 || s->FaceRecs == 0) return;
  brMatrix M;
  ReadTransform(at, M, 0);
  brSurface &F = s->LastFaceSurface();

  if (m_ref) {
    int num = brSaxCompoNumber(m_ref, kSrc);
    F = brSurface();
    auto it = root->SfTab.find(num);
    if (it != root->SfTab.end()) F = it->second;
    if (F.SfData()) {
      int k = m_xp % 4;
      if (k != 0) F.TurnPrm(k);
      if (m_xp > 3) F.Reverse();
      F.Trans(M);
    } else {
      s->FcAttrs.Insert(Deferred("F%XpType", M, num, m_xp), -1);
    }
    return;
  }

  FixEnds(m_u);
  FixEnds(m_v);
  int U = m_u.Size(), V = m_v.Size();
  brArray<brVector> const &P = s->Points();
  brArray<brVector> pts = Gather(P, m_p, m_nP, kSrcSf, 100);
  brArray<brVector> du = Gather(P, m_du, m_nDu, kSrcSf, 101);
  brArray<brVector> dv = Gather(P, m_dv, m_nDv, kSrcSf, 102);
  brArray<brVector> duv = Gather(P, m_duv, m_nDuv, kSrcSf, 103);
  int g = pts.Size(), gu = du.Size(), gv = dv.Size(), guv = duv.Size();
  F = brSurface();
  if (g == 0) {
    F.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  } else if (g == 1) {
    // One corner with its two derivatives: a parallelogram.
    if (U != 2 || V != 2) throw brErrInvFormat(kSrcSf, 110);
    brVector p0 = pts[0], d0 = gu ? du[0] : brVector(0, 0, 0), e0 = gv ? dv[0] : brVector(0, 0, 0);
    brArray<brVector> q(4), qu(4), qv(4), none;
    q[0] = p0, q[1] = p0 + d0, q[2] = p0 + e0, q[3] = p0 + d0 + e0;
    for (int i = 0; i < 4; i++) qu[i] = d0, qv[i] = e0;
    F.SetCompoPrm(m_u, m_v, q, qu, qv, none, 0.0);
  } else if (gv == 1) {
    // An extrusion of the row of points along the one v derivative. The extruded row repeats the
    // row's u derivatives, so any given past the row's own are overwritten; twists come one per
    // node of the row (repeated) or one per node of both rows.
    if (gu < g || U != g || V != 2 || (guv != 0 && guv != g && guv < 2 * g))
      throw brErrInvFormat(kSrcSf, 120);
    brArray<brVector> q(2 * g), qu(2 * g), qv(2 * g), qt(guv ? 2 * g : 0);
    for (int j = 0; j < g; j++) {
      q[j] = pts[j], q[g + j] = pts[j] + dv[0];
      qu[j] = qu[g + j] = du[j];
      if (guv == g) qt[j] = qt[g + j] = duv[j];
    }
    if (guv > g)
      for (int k = 0; k < 2 * g; k++) qt[k] = duv[k];
    for (int j = 0; j < 2 * g; j++) qv[j] = dv[0];
    F.SetCompoPrm(m_u, m_v, q, qu, qv, qt, 0.0);
  } else if (gu == 2) {
    // A revolution of the profile through the points about the axis through du[0] along du[1].
    if (g != V || gv != V || U < 2) throw brErrInvFormat(kSrcSf, 130);
    double sec = brCurWorld->Eps()->SecTol();
    brCurve K;
    K.SetCompoPnt(m_v, pts, dv, 0.0, 0.0);
    brVector o = du[0], x = UnitOf(du[1]), h;
    double far = -1.0;
    for (int i = 0; i < g; i++) {
      brVector r = pts[i] - o;
      r = r - x * (r * x);
      double len = r.Length();
      if (len > sec) {
        if (len > far) far = len, h = r * (1.0 / len);
      } else if (i == 0) {
        K = K.ChgPnt(1, pts[i] - r, 0);
      } else if (i == g - 1) {
        K = K.ChgPnt(2, pts[i] - r, 0);
      }
    }
    if (far > 0) K = K.ProjPlane(o, x % h);
    brArray<double> angles(U - 2);
    for (int i = 0; i + 2 < U; i++) angles[i] = (m_u[i + 1] - m_u[i]) * kTwoPi;
    F.SetCompoVec(K, o, x, angles, 0.0);
  } else {
    // A grid of U by V points with derivatives at every node, or four corners alone.
    long long nn = static_cast<long long>(U) * V;
    if (g != nn) throw brErrInvFormat(kSrcSf, 140);
    int n = g;
    bool full = gu == n && gv == n && (guv == 0 || guv == n);
    bool corners = n == 4 && gu == 0 && gv == 0 && guv == 0;
    if (!full && !corners) throw brErrInvFormat(kSrcSf, 141);
    F.SetCompoPrm(m_u, m_v, pts, du, dv, duv, 0.0);
  }
  if (m_id) root->SfTab[brSaxCompoNumber(m_id, kSrc)] = F;
}

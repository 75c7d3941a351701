// The face tessellation of the surface element: the cached entry every importer calls, the
// worker that chooses how a face becomes polygons, and the crease-angle normals of
// polygon-set faces.
#include <cmath>
#include <optional>
#include <vector>

#include "brAtValue.h"
#include "brCvLib.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr unsigned kCached = 8u;    // surface work bit: the face holds a cached polygon
// A private signal from FacePolygon to PlgnCache, carried in the polygon's flag word. PlgnCache
// reads it and strips it before the polygon is stored or returned, so it must not collide with a
// flag that callers use.
constexpr int kWorthCaching = 0x10000;

// Gives null for a surface without a positive element id or without an owner, so callers must test
// the result before they use it.
brFace *FaceOf(brSurface const *s) { return s->ElID() > 0 && s->IsAttached() ? s->SfFc() : nullptr; }

// The type is -1 when the face, its shell or the shell's set is missing, so a detached surface
// matches none of the types tested below.
int SetType(brFace const *f) {
  brSfSet *ss = f && f->FcShl() ? f->FcShl()->ShlSs() : nullptr;
  return ss ? ss->SsType() : -1;
}

brSfLib &SfLib() { return brSfLib0::InUse(); }

// The property library's attributes answer their value class through BaseClass.
bool OfClass(brAtData const *a, int cls) { return a->AtClass() == cls || a->BaseClass() == cls; }

// Leaves *out untouched on failure, so a caller can preset a default. The class and size tests
// must come before the cast, which trusts the stored type blindly.
template <class T> bool Read(brElem const *e, char const *name, int cls, T *out) {
  if (!e) return false;
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a || !OfClass(a, cls) || a->AtSize() < 1) return false;
  *out = *static_cast<T const *>(a->AtData());
  return true;
}
bool ReadInt(brElem const *e, char const *name, int *out) { return Read(e, name, 1, out); }
bool ReadDouble(brElem const *e, char const *name, double *out) { return Read(e, name, 2, out); }
bool ReadVec(brElem const *e, char const *name, brVector *out) { return Read(e, name, 3, out); }

// Like Read, but two attribute classes, 4 and 10, are accepted as holding a matrix.
bool ReadMatrix(brElem const *e, char const *name, brMatrix *out) {
  if (!e) return false;
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a || a->AtSize() < 1 || (!OfClass(a, 4) && !OfClass(a, 10))) return false;
  *out = *static_cast<brMatrix const *>(a->AtData());
  return true;
}

// The smart pointer takes hold of the attribute before its data is set and before the element
// receives it.
template <class A, class T> void Put(brElem *e, char const *name, T const &v) {
  A *a = new A(name);
  brPtr<brAtData> keep(a);
  a->SetData(&v, 1);
  e->SetAttr(keep, 0);
}

// Packs a request into one integer: mode in bits 24 to 27, flags in bits 16 to 23, n in the low 16
// bits. Mode 3, flags 1 and n 8 give 0x03010008. Values wider than their field are cut, and the
// lookup in PlgnCache then finds no match and tessellates anew.
int CacheKey(int mode, int flags, int n) { return ((mode & 0xF) << 24) | ((flags & 0xFF) << 16) | (n & 0xFFFF); }

// Writes what the lookup in PlgnCache reads. A tolerance of zero is stored as no attribute at all,
// which the lookup reads back as 0.0; leaving an older tolerance behind would make the new entry
// miss. The work bit comes last, when the entry is complete.
void StoreCache(brSurface *s, brFace *f, brPolygon const &p, int key, double tol) {
  Put<brAtInt>(f, "F!PlgNum", key);
  if (tol > 0.0) Put<brAtDouble>(f, "F!PlgTol", tol);
  else f->DelAttr("F!PlgTol", 0);
  Put<brAtPolygon>(f, "F!PlgDat", p);
  s->SetWork(kCached);
}

// The curve library's polyline size follows the surface library's polygon size for a call.
struct PllnScope {
  PllnScope() {
    if (brCurWorld && brCurWorld->CvLibCell.InUse) {
      // The library itself is remembered, so the destructor restores the size on the one that was
      // changed even if another has been put in use meanwhile. Without a world, lib stays null and
      // nothing is restored.
      lib = brCurWorld->CvLibCell.InUse;
      keep = lib->GetPllnSize();
      lib->SetPllnSize(SfLib().GetPlgnSize());
    }
  }
  ~PllnScope() {
    if (lib) lib->SetPllnSize(keep);
  }
  brCvLib *lib = nullptr;
  double keep = 0.0;
};

// Keeps push and pop of the model tolerance paired, also when the tessellation leaves by an
// exception. The flag on records whether a push took place, since without a model or a current
// tolerance set there is nothing to pop.
struct MdlTolPush {
  explicit MdlTolPush(brModel *m) {
    if (m && brCurEps) {
      brCurEps->PushMdlTol(m->MdlTol());
      on = true;
    }
  }
  ~MdlTolPush() {
    if (on) brCurEps->PopMdlTol();
  }
  bool on = false;
};

// Stops counting at cap, so a face with very many loops costs no more than the caller's question
// needs.
int LoopCount(brFace const *f, int cap) {
  int n = 0;
  for (brLoop *l = f->TopLp(); l && n < cap; l = l->NextLp()) n++;
  return n;
}

// The colour of a scale bar at value s (white outside the bar's rules).
brVector BarColour(double s, int mode, double const *val, brVector const *col, int n, int z0) {
  brVector white(1.0, 1.0, 1.0);
  // Values beyond either end of the bar take the end colour in every mode.
  if (s < val[0]) return col[0];
  if (s > val[n - 1]) return col[n - 1];
  // The value at z0 has to be caught here, because the intervals below leave it out on both sides.
  if (s == val[z0]) return col[z0];
  // The last index doubles as "no interval found" and leads to white below.
  int i = n - 1;
  for (int k = 0; k + 1 < n; k++) {
    if (!(val[k] < val[k + 1])) continue;
    // Intervals below z0 include their lower end, those from z0 upwards their upper end. Each
    // inner value of a rising scale, apart from val[z0], thus falls in exactly one interval.
    bool in = k < z0 ? (val[k] <= s && s < val[k + 1]) : (val[k] < s && s <= val[k + 1]);
    if (in) {
      i = k;
      break;
    }
  }
  if (i >= n - 1) return white;
  // Mode 0 blends linearly between the two ends: with values 10 and 20, s = 12.5 gives t = 0.25, a
  // quarter of the upper colour and three quarters of the lower.
  if (mode == 0) {
    double t = (s - val[i]) / (val[i + 1] - val[i]);
    return col[i + 1] * t + col[i] * (1.0 - t);
  }
  // Mode 1 paints a whole interval in the colour of its end nearer z0. With values -10, 0 and 10,
  // z0 is 1, and both -5 and 5 take col[1].
  if (mode == 1) return i < z0 ? col[i + 1] : col[i];
  return white;
}

// Turns the colours of P, which hold a scale value and a weight, into real colours in place. It
// does nothing unless the shell has a positive S@CATMax and the model has both the integer bar
// mode and the scale of doubles.
void ColourBar(brPolygon &P, brFace *f) {
  brShell *sh = f ? f->FcShl() : nullptr;
  brModel *m = sh ? sh->ShlMdl() : nullptr;
  double mx = 0.0;
  if (!m || !ReadDouble(sh, "S@CATMax", &mx) || !(mx > 0.0)) return;
  brPtr<brAtData> bar = m->FindAttr("M!CATBar"), scl = m->FindAttr("M!CATScl");
  if (!bar || bar->AtClass() != 1 || bar->AtSize() < 1) return;
  int mode = *static_cast<int const *>(bar->AtData());
  // The scale holds n values and n colours of three doubles in its first 4n values.
  if (mode < 0 || !scl || scl->AtClass() != 2 || scl->AtSize() < 4) return;
  // For n = 2 the values are d[0] and d[1], the first colour is d[2] to d[4] and the second d[5]
  // to d[7].
  int n = scl->AtSize() / 4;
  double const *d = static_cast<double const *>(scl->AtData());
  std::vector<brVector> col(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) col[static_cast<size_t>(i)] = brVector(d[n + 3 * i], d[n + 3 * i + 1], d[n + 3 * i + 2]);
  // z0 becomes the index of the value nearest zero. The <= lets a later value win a tie, so -5 and
  // 5 give the index of 5.
  int z0 = 0;
  for (int i = 1; i < n; i++)
    if (std::fabs(d[i]) <= std::fabs(d[z0])) z0 = i;
  if (z0 < n - 1 && d[z0] == d[z0 + 1]) z0++;
  double tp = brGeomEps::Prm();
  brVector white(1.0, 1.0, 1.0);
  for (int i = 0; i < P.ColSize(); i++) {
    brVector c = P.GetCol(i), C = white;
    // X holds the scale value already multiplied by 1 - w, so dividing recovers it: X = 6 and w =
    // 0.25 give 8. The bound on w keeps the divisor away from zero. For any other w, C stays white
    // and the blend below yields white as well.
    double w = c.Z();
    if (w >= 0.0 && w < 1.0 - tp) C = BarColour(c.X() / (1.0 - w), mode, d, col.data(), n, z0);
    P.SetCol(C * (1.0 - w) + white * w, i);
  }
}

}  // namespace

// ---- the cached entry ---------------------------------------------------------------------------

brPolygon brSurface::PlgnCache(int F, int T, int flags, int mode, int n, double tol) {
  PllnScope plln;
  // A tolerance counts only from two divisions up. Zeroing it here, before the lookup and the
  // store, makes requests that differ only in an unused tolerance share one entry.
  if (n < 2) tol = 0.0;
  brFace *f = FaceOf(this);
  // A polygon the reader supplied is used once.
  if (f) {
    // DelAttr takes the attribute off the face and hands it over; ini keeps it alive while given
    // refers into it.
    brPtr<brAtData> ini = f->DelAttr("F!PlgIni", 0);
    if (ini && ini->AtClass() == 12) {
      brPolygon const &given = *static_cast<brPolygon const *>(ini->AtData());
      int knots = !TstAuto() && m_data ? KnotCount() : 0;
      // An ordinary face returns the supplied polygon without storing it. With 64 loops or 256
      // knots a later tessellation would be costly, so the polygon goes into the cache under the
      // key of this request.
      if (LoopCount(f, 64) < 64 && knots < 256) return given;
      Put<brAtPolygon>(f, "F!PlgDat", given);
      Put<brAtInt>(f, "F!PlgNum", CacheKey(mode, flags, n));
      if (tol > 0.0) Put<brAtDouble>(f, "F!PlgTol", tol);
      SetWork(kCached);
      return given.Copy();
    }
  }
  // Bits 2 and 4 ask for texture coordinates and colours. They are dropped here when the face
  // can't supply them, before the lookup, so that the reduced flags are what the key is compared
  // with and built from.
  if (flags & 6) {
    if (!F || !f) {
      flags &= ~6;
    } else {
      if (!f->FindAttr("F@TxtIdx")) flags &= ~2;
      int env = 0;
      // Colours are made only for a face whose F@EnvIdx exists and is negative.
      if (!ReadInt(f, "F@EnvIdx", &env) || env >= 0) flags &= ~4;
    }
  }
  if (F && T && f && TstWork(kCached)) {
    int K = 0;
    double kt = 0.0;
    ReadDouble(f, "F!PlgTol", &kt);
    brPtr<brAtData> dat = f->FindAttr("F!PlgDat");
    if (ReadInt(f, "F!PlgNum", &K) && dat && dat->AtClass() == 12) {
      int kf = (K >> 16) & 0xFF;
      // An entry also serves a request for fewer parts: stored flags 7 satisfy flags 1, as 7 | 1
      // is still 7. Mode, n and tolerance must match exactly.
      if ((kf | flags) == kf && mode == ((K >> 24) & 0xF) && n == (K & 0xFFFF) && tol == kt) {
        brPolygon const &c = *static_cast<brPolygon const *>(dat->AtData());
        brPolygon r;
        // The result is built from copied arrays and holds only the parts asked for, so the caller
        // can change it without touching the entry on the face.
        r.AddPnt(c.CopyPnt());
        r.AddIdx(c.CopyIdx());
        if (flags & 1) r.AddNorm(c.CopyNorm());
        if (flags & 2) r.AddCrd(c.CopyCrd());
        if (flags & 4) r.AddCol(c.CopyCol());
        r.GetFlag_() = const_cast<brPolygon &>(c).GetFlag_();
        return r;
      }
    }
  }
  // The matrices are made only for a face that asks for texture coordinates: clearing them costs
  // a plain face as much as its triangle.
  std::optional<brMatrix> prj;
  if (flags & 2) {
    prj.emplace();
    // Without a projection matrix the optional is emptied again, and the worker makes the
    // coordinates itself.
    if (!ReadMatrix(f, "F@TxtPrj", &*prj)) prj.reset();
  }
  bool project = prj.has_value();
  // Projected coordinates are computed from the finished points below, so the worker is told not
  // to make its own. The cache key further down still uses flags, with the coordinate bit set.
  int wflags = project ? flags & ~2 : flags;
  brPolygon P;
  {
    brModel *m = SfMdl();
    MdlTolPush push(m);
    P = FacePolygon(F, T, wflags, mode, n, tol);
  }
  bool worth = (P.GetFlag_() & kWorthCaching) != 0;
  P.GetFlag_() &= ~kWorthCaching;
  if (project) {
    P.CrdResize(P.PntSize());
    // The matrix places the projection in the model, so its inverse takes a model point into
    // texture space. Each point gets one coordinate, which keeps the two arrays parallel.
    brMatrix inv = *prj;
    inv.Inverse(brGeomEps::Prm());
    for (int i = 0; i < P.PntSize(); i++) {
      brVector c = P.GetPnt(i);
      c.TransPnt(inv);
      P.SetCrd(c, i);
    }
  }
  // The texture transformation comes after the projection and applies to coordinates from either
  // source.
  if (P.CrdSize() > 0) {
    brMatrix trs;
    if (ReadMatrix(f, "F@TxtTrs", &trs))
      for (int i = 0; i < P.CrdSize(); i++) P.GetCrd(i).TransPnt(trs);
  }
  if (P.ColSize() > 0) ColourBar(P, f);
  // Crease normals apply to polygon-set faces (type 0) only. A face that answers PmdPolygon with a
  // stored polygon keeps its normals as they are.
  if (F && (flags & 1) && f && !f->PmdPolygon(nullptr, 7) && SetType(f) == 0 && P.PntSize() > 0) {
    double ang = 0.0;
    if (ReadDouble(f->FcShl(), "S@CrsAng", &ang) && ang > 0.0) SmoothPlgn(P, T, ang);
  }
  if (F && T && f) {
    brModel *m = f->PrMdl();
    // Storing comes last, so the entry already holds final coordinates, colours and normals and a
    // hit needs no further work. Faces of sets other than type 0 are stored when the model has
    // mode bit 4, any other face only when the worker found it costly.
    if ((m && m->TstMode(4) && SetType(f) != 0) || worth) StoreCache(this, f, P, CacheKey(mode, flags, n), tol);
  }
  return P;
}

// Extends the cached entry to segments of faces. With F and S set, a model in mode 0x100 and the
// shell's work bit 2 clear, the polygons of all segment members are merged into one; otherwise the
// call goes straight to PlgnCache.
brPolygon brSurface::MakePolygon(int F, int T, int flags, int mode, int n, double tol, int S) {
  brFace *f = FaceOf(this);
  brModel *m = f && f->FcShl() ? f->FcShl()->ShlMdl() : nullptr;
  if (!(f && F && S && m && m->TstMode(0x100) && !f->FcShl()->TstWork(2u))) return PlgnCache(F, T, flags, mode, n, tol);
  brArray<brFace *> members;
  int alone = 0;
  // State 0 gives an empty polygon, while a face without members is tessellated alone.
  if (f->SegState(&alone, &members) == 0) return brPolygon();
  if (members.Size() == 0) return PlgnCache(F, T, flags, mode, n, tol);
  brPolygon P = PlgnCache(F, T, flags, mode, n, tol);
  // The error mark is gathered on the side and set after the last merge, so one failed member
  // marks the whole result.
  bool err = P.TstErr();
  for (int i = 0; i < members.Size(); i++) {
    brFace *g = members[i];
    // The face itself may be listed among its members; its polygon is already in P and would
    // otherwise be added twice.
    if (!g || g == f || !g->FcSf()) continue;
    brPolygon Q = g->FcSf()->PlgnCache(F, T, flags, mode, n, tol);
    if (Q.TstErr()) err = true;
    if (Q.PntSize() == 0) continue;
    // If only one side has coordinates, the other is filled up to its point count first. Otherwise
    // the merged coordinates would no longer line up with the points. Colours are treated the same
    // way below.
    if ((flags & 2) && (P.CrdSize() > 0) != (Q.CrdSize() > 0)) {
      if (P.CrdSize() == 0) P.CrdResize(P.PntSize());
      else Q.CrdResize(Q.PntSize());
    }
    if ((flags & 4) && (P.ColSize() > 0) != (Q.ColSize() > 0)) {
      if (P.ColSize() == 0) P.ColResize(P.PntSize());
      else Q.ColResize(Q.PntSize());
    }
    P.Merge(Q);
  }
  if (err) P.SetErr();
  return P;
}

// Bit 0x80 of the flags carries T, the lower seven bits the parts wanted: 0x83 means T = 1 with
// flags 3.
brPolygon brSurface::Polygon(int F, int flags, int mode, int n, double tol, int S) {
  return MakePolygon(F, (flags & 0x80) ? 1 : 0, flags & 0x7F, mode, n, tol, S);
}

// This form and the next go directly to PlgnCache, so they merge no segments, and they have no way
// to ask for colours.
brPolygon brSurface::Polygon(int F, int T, int mode, int normals, int n, int coords, double tol) {
  return PlgnCache(F, T, (normals ? 1 : 0) + (coords ? 2 : 0), mode, n, tol);
}

// With T fixed at 0 the lookup in PlgnCache is passed over.
brPolygon brSurface::Polygon(int F, int mode, int normals, int n, int coords, double tol) {
  return PlgnCache(F, 0, (normals ? 1 : 0) + (coords ? 2 : 0), mode, n, tol);
}

// Works on a copy of the datum, so replacing it by a plane leaves this surface unchanged. The copy
// comes from the datum alone, which is why the normal flag is handed back separately through flip.
brSurface brSurface::Prepared(int *flip) const {
  Use use(this, 0);
  brSfData *d = Need();
  brSurface s(d->Copy());
  // A planar datum of another kind is tessellated as its plane.
  brVector o, au, av, n;
  double lu = 0.0, lv = 0.0;
  if (d->SfType() != 1 && d->IsPlane(&o, &au, &av, &n, &lu, &lv, 0.0)) s.SetPlane(lu, lv, o, au, av, n, 0, 0, 1, 1);
  if (flip) *flip = TstNorm();
  return s;
}

// Counts knots of a datum that is already present and answers 0 without one; it doesn't load or
// make a datum.
int brSurface::KnotCount() const {
  return m_data ? m_data->KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) : 0;
}

// ---- the worker ---------------------------------------------------------------------------------

brPolygon brSurface::FacePolygon(int F, int T, int flags, int mode, int n, double tol) {
  brFace *f = FaceOf(this);
  int normals = flags & 1;
  // Rounds n up to an even number: 5 becomes 6 and 4 stays 4. Values of 1 or less pass through
  // unchanged.
  if (n > 1) n = (n + 1) / 2 * 2;
  // In mode 3 a face of a type 2 set whose box is at most ten tolerances long on each axis is left
  // out: at a tolerance of 0.01, that is 0.1. The empty polygon carries no error mark.
  if (mode == 3 && tol > 0.0 && F && f && SetType(f) == 2) {
    brBox b = BoxCache(F, 1);
    brVector e = b.MaxPnt() - b.MinPnt();
    if (e.X() <= 10.0 * tol && e.Y() <= 10.0 * tol && e.Z() <= 10.0 * tol) return brPolygon();
  }
  if (f) {
    brModel *m = f->PrMdl();
    brPolygon stored;
    // In model mode 0x8000 a polygon stored with the face takes precedence over any tessellation.
    if (m && m->TstMode(0x8000) && f->PmdPolygon(&stored, flags)) return stored;
  }
  // Corner attributes belong to the face's loops, so without F or a face none are requested.
  int flags2 = F && f ? flags : 0;
  // Shared by the two trimmed routes below. It tessellates through the library and marks results
  // that cost enough to cache.
  auto bound = [&](brArray<brBound> const &bs) {
    try {
      brPolygon r = SfLib().PolyBound(bs, this, T, mode, normals, n, tol);
      if (bs.Size() >= 64 || (SfData() && KnotCount() >= 256)) r.GetFlag_() |= kWorthCaching;
      return r;
    } catch (brError &) {
      // If trimming fails, the untrimmed surface is returned with the error mark set. Passing F =
      // 0 keeps this to one level, because each route that leads back to bound needs F.
      brPolygon r = FacePolygon(0, T, flags, mode, n, tol);
      r.SetErr();
      return r;
    }
  };
  // A surface that isn't automatic goes through its bounds. Bit 1 is removed, so no corner normals
  // are requested with them.
  if (F && f && !TstAuto()) return bound(f->GetBound(0, flags2 & ~1));
  int type = SetType(f);
  if (F && f && TstAuto() && type == 0) {
    brLoop *l = f->TopLp();
    brHalf *h0 = l && !l->NextLp() ? l->LpHf() : nullptr;
    // Only a single loop of exactly three half-edges takes the short route. The second test is
    // needed because a loop of one half-edge also returns to its start after three steps.
    if (h0 && h0->NextHf()->NextHf()->NextHf() == h0 && h0->NextHf() != h0) {
      brHalf *h[3] = {h0, h0->NextHf(), h0->NextHf()->NextHf()};
      brPolygon P;
      for (int i = 0; i < 3; i++) {
        // The position is read where the vertex keeps it: a copy of the point element per corner
        // costs more than the rest of the triangle.
        brPoint const *pt = h[i]->HfVx() ? h[i]->HfVx()->VxPt() : nullptr;
        P.AddPnt(pt && pt->PtData() ? pt->PosPrm() : brVector());
        P.AddIdx(i);
      }
      // A negative index closes a facet in the index list.
      P.AddIdx(-1);
      if (flags2 & 1) {
        brVector nv[3], tri;
        bool have[3], computed = false;
        for (int i = 0; i < 3; i++) {
          have[i] = ReadVec(h[i], "H@PntNrm", &nv[i]);
          // The triangle's own normal is computed at most once, and only if a corner has none
          // stored. A degenerate triangle falls back to (0, 0, 1), so no zero normal comes from
          // this step.
          if (!have[i] && !computed) {
            double dt = brGeomEps::Dist();
            tri = P.GetPnt(0).TriNorm(P.GetPnt(1), P.GetPnt(2), nullptr, dt);
            if (tri.IsZero(dt)) tri = brVector(0.0, 0.0, 1.0);
            computed = true;
          }
          P.AddNorm(have[i] ? nv[i] : tri);
        }
      }
      // Corners without a stored coordinate or colour still get an entry, which keeps these arrays
      // as long as the point array.
      for (int i = 0; i < 3; i++) {
        brVector v;
        if (flags2 & 2) P.AddCrd(ReadVec(h[i], "H@TxtCrd", &v) ? v : brVector());
        if (flags2 & 4) P.AddCol(ReadVec(h[i], "H@PntCol", &v) ? v : brVector());
      }
      P.GetFlag_() = 3;
      return P;
    }
  }
  // The automatic datum must be made before the data is taken into use; m_data can still be null
  // afterwards, which the next test handles.
  MakeAuto(1);
  Use use(this, 1);
  if (!m_data) {
    // Nothing to tessellate without a face.
    if (!f) return brPolygon();
    // Only code 2, for a polygon set, keeps the corner normals in the request.
    int code = type == 0 ? 2 : (type == 1 ? 5 : 9);
    int fl = code == 2 ? flags2 : flags2 & ~1;
    return SfLib().PolySurface(f->GetBound(1, fl), code, mode, normals, n, tol);
  }
  if (m_data->SfType() != 1 || !F || !f) {
    int flags3 = flags2 & ~1;
    // A curved face is normally trimmed by its outer loop. A type 2 datum without a tolerance goes
    // on to the corner route below, which covers the whole patch.
    if (F && f && (tol > 0.0 || m_data->SfType() != 2))
      return TrimPolygon(f->OutLp() ? f->OutLp()->GetBound(0, flags3) : brBound(), mode, normals, n, tol, nullptr,
                         nullptr);
    brVector K[4], L[4];
    int k = 0;
    if (f && f->OutLp() && f->OutLp()->LpHf()) {
      brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
      do {
        brVector v;
        // Only X and Y of a stored coordinate are used. Z = 1 therefore appears only in the value
        // that stands for a missing one.
        K[k] = ReadVec(h, "H@TxtCrd", &v) ? brVector(v.X(), v.Y(), 0.0) : brVector(0.0, 0.0, 1.0);
        L[k] = ReadVec(h, "H@PntCol", &v) ? v : brVector();
        h = h->NextHf();
      } while (++k < 4 && h && h != h0);
    }
    // A loop of fewer than four corners: a missing corner repeats the coordinate of the one
    // before it (a corner without a coordinate gives (0, 0, 1) as it stands), and its colour
    // carries the unset marker.
    for (; k < 4; k++) {
      K[k] = k > 0 ? K[k - 1] : brVector(0.0, 0.0, 1.0);
      L[k] = brVector(-1.0, -1.0, -1.0);
    }
    // The empty bound makes TrimPolygon tessellate the whole patch. A null K or L switches off the
    // blending of that attribute.
    return TrimPolygon(brBound(), mode, normals, n, tol, (flags2 & 2) ? K : nullptr, (flags3 & 4) ? L : nullptr);
  }
  if (type != 0) flags2 &= ~1;
  brArray<brBound> bs = f->GetBound(0, flags2);
  brWorld *w = brCurWorld;
  bool level1 = w && w->SfLibCell.InUse != w->SfLibCell.Level0;
  // Bounds are needed for type 2 sets, for other non-polygon sets in mode 4, and for polygon sets
  // with several bounds or one of more than four entries. The polygon-set case also requires a
  // library other than Level0; everything else goes to PolyFaceB.
  bool useBound = type == 2 || (type == 0 && level1 && (bs.Size() >= 2 || (bs.Size() == 1 && bs[0].Size(0) > 4))) ||
                  (type != 0 && mode == 4);
  if (useBound) return bound(bs);
  return SfLib().PolyFaceB(bs, type == 0 ? 2 : 6, T, mode, normals, n, this, tol);
}

brPolygon brSurface::TrimPolygon(brBound const &B, int mode, int normals, int n, double tol, brVector const *K,
                                 brVector const *L) {
  // With a bound the work goes to MeshBound, and K and L are not used. The rest tessellates the
  // full parameter square.
  if (B.Size(0) >= 1) return MeshBound(B, mode, normals, n, tol);
  n = n < 0 ? -n : n;
  Use use(this, 0);
  brSfData *d = Need();
  brPolygon P = d->Polygon(mode, normals, n, tol);
  if (K || L) {
    // A corner colour left unset (a loop of fewer than four corners) repeats the corner before
    // it, so that the marker is never blended into the values. Coordinates blend as given: the
    // (0, 0, 1) of a corner without one is a value of its own.
    auto is = [](brVector const &a, double x, double y, double z) { return a.X() == x && a.Y() == y && a.Z() == z; };
    brVector l4[4];
    // The first corner has no predecessor and is taken as it stands. Since l4 is filled in order,
    // a run of unset corners repeats the last set one.
    for (int c = 0; c < 4; c++)
      if (L) l4[c] = c > 0 && is(L[c], -1.0, -1.0, -1.0) ? l4[c - 1] : L[c];
    if (L) L = l4;
    int nu = 0, nv = 0;
    brArray<brVector> prm;
    // Divide gets the same mode, n and tolerance as Polygon above, so that prm[i] is the parameter
    // of point i and the appended values line up with the points.
    d->Divide(mode, n, &nu, &nv, &prm, nullptr, nullptr, tol);
    for (int i = 0; i < prm.Size(); i++) {
      double u = prm[i].X(), v = prm[i].Y();
      // Bilinear weights for corners in loop order (0,0), (1,0), (1,1), (0,1); they sum to 1. For
      // u = 0.25 and v = 0.5 they are 0.375, 0.125, 0.125 and 0.375.
      double w0 = (1 - u) * (1 - v), w1 = u * (1 - v), w2 = u * v, w3 = (1 - u) * v;
      if (K) {
        brVector c = K[0] * w0 + K[1] * w1 + K[2] * w2 + K[3] * w3;
        P.AddCrd(brVector(c.X(), c.Y(), 0.0));
      }
      if (L) P.AddCol(L[0] * w0 + L[1] * w1 + L[2] * w2 + L[3] * w3);
    }
  }
  // A flipped surface needs both its facets and its normals turned. Reversing the whole index list
  // turns each facet; the closing -1 is set aside first and put back at the end, so 0 1 2 -1 3 4 5
  // -1 becomes 5 4 3 -1 2 1 0 -1.
  if (TstNorm()) {
    brArray<int> &idx = P.GetIdx_();
    int m = idx.Size();
    if (m > 0 && idx[m - 1] < 0) m--;
    brArray<int> r(m + 1);
    for (int i = 0; i < m; i++) r[i] = idx[m - 1 - i];
    r[m] = -1;
    idx = r;
    for (int i = 0; i < P.NormSize(); i++) P.SetNorm(-P.GetNorm(i), i);
  }
  return P;
}

// ---- crease-angle normals -----------------------------------------------------------------------

brVector brSurface::FcNormal(brFace *f) {
  // Takes the normal from the surface's datum, which is made first if it is automatic, and falls
  // back to the outer loop when there is no surface or no datum.
  brSurface *s = f ? f->FcSf() : nullptr;
  if (s) {
    s->MakeAuto(1);
    Use use(s, 1);
    if (s->m_data) {
      brVector n = s->m_data->PlnNrm();
      return n;
    }
  }
  brVector n;
  if (f && f->OutLp()) f->OutLp()->LpNrm(n, nullptr, nullptr);
  return n;
}

// Sums the normals of the faces around the vertex of h, starting from N0 and going outwards in one
// direction, then the other, until a crease, a border or a full circle ends the walk. The normals
// must be unit vectors, because their product is compared with the cosine c.
brVector brSurface::CreaseNorm(brHalf *h, double c, brVector const &N0) {
  brVector S = N0;
  // Lowered a little, so that two faces meeting at exactly the crease angle still count as smooth.
  double lim = c - brGeomEps::Prm();
  brFace *start = h->HfLp() ? h->HfLp()->LpFc() : nullptr;
  // Each face is met once: at a non-manifold vertex the walk could otherwise circle for ever.
  std::vector<brFace *> seen{start};
  auto walk = [&](bool forward) {
    brVector Q = N0;
    brHalf *g = h;
    for (;;) {
      // Both steps cross one edge to the next face around the same vertex: forward over the
      // previous half-edge, backward over the edge of h itself. A missing mate is a border and
      // ends the walk.
      brHalf *m = forward ? (g->PrevHf() ? g->PrevHf()->MateHf() : nullptr) : (g->MateHf() ? g->MateHf()->NextHf() : nullptr);
      if (!m || !m->HfLp()) return false;
      brFace *nf = m->HfLp()->LpFc();
      if (nf == start) return true;
      for (brFace *x : seen)
        if (x == nf) return false;
      seen.push_back(nf);
      if (!nf || !nf->FcSf()) return false;
      brVector M = FcNormal(nf);
      // Each face is compared with the one before it, not with the start. At a crease angle of 30
      // degrees, faces 20 degrees apart all join in, even one that is 40 degrees from the start.
      if (!(M * Q >= lim)) return false;
      S += M;
      Q = M;
      g = m;
    }
  };
  // A full circle has met every face already. Otherwise the second walk covers the other side, and
  // the shared list of seen faces stops any face from counting twice.
  if (!walk(true)) walk(false);
  double d2 = brGeomEps::Dist2();
  // Opposing normals can cancel out; the face's own normal is then kept rather than dividing by
  // almost zero.
  if (S.Length2() <= d2) return N0;
  return S / std::sqrt(S.Length2());
}

void brSurface::SmoothPlgn(brPolygon &P, int T, double angle) {
  if (angle <= 0.0) return;
  brFace *f = FaceOf(this);
  if (!f) return;
  // Capped at pi, because the cosine rises again beyond it and a larger angle would smooth less
  // instead of more.
  double c = std::cos(angle < M_PI ? angle : M_PI);
  brVector N0 = FcNormal(f);
  double dt = brGeomEps::Dist(), d2 = brGeomEps::Dist2();
  if (P.NormSize() < P.PntSize()) P.NormResize(P.PntSize());
  brLoop *l = f->TopLp();
  if (l && !l->NextLp() && l->LpHf()) {
    brHalf *h0 = l->LpHf();
    int k = 0;
    // Five steps are enough to tell three and four corners from more, so a long loop isn't walked
    // to its end here.
    for (brHalf *h = h0; k < 5; h = h->NextHf()) {
      k++;
      if (h->NextHf() == h0) break;
    }
    // These two short routes rely on the polygon's points following the half-edges of the loop,
    // and so need no search by position.
    if (k == 3 && P.PntSize() == 3) {
      brHalf *h = h0;
      for (int i = 0; i < 3; i++, h = h->NextHf()) P.SetNorm(CreaseNorm(h, c, N0), i);
      return;
    }
    // Four corners with five points mean a quadrilateral with a centre point, which has no
    // half-edge. It gets the normalised sum of the corner normals, or zero if they cancel.
    if (k == 4 && P.PntSize() == 5) {
      brHalf *h = h0;
      brVector sum;
      for (int i = 0; i < 4; i++, h = h->NextHf()) {
        brVector m = CreaseNorm(h, c, N0);
        P.SetNorm(m, i);
        sum += m;
      }
      P.SetNorm(sum.Length2() <= d2 ? brVector() : sum / std::sqrt(sum.Length2()), 4);
      return;
    }
  }
  for (brLoop *lp = f->TopLp(); lp; lp = lp->NextLp()) {
    brHalf *h0 = lp->LpHf();
    if (!h0) continue;
    brHalf *h = h0;
    do {
      brVector m = CreaseNorm(h, c, N0), at = h->HfPt().PosPrm();
      // Matches by position, so coincident points all receive the normal. Points that lie on no
      // vertex keep theirs, apart from the fan centres handled below.
      for (int i = 0; i < P.PntSize(); i++)
        if ((P.GetPnt(i) - at).IsZero(dt)) P.SetNorm(m, i);
      h = h->NextHf();
    } while (h && h != h0);
  }
  // The search for fans reads the facets as triangles, so it runs only when T is set.
  if (!T) return;
  brArray<int> const &idx = P.GetIdx_();
  int pos = 0, s = 0, e = 0;
  while (P.NextFace(pos, s, e) > 0) {
    if (e - s != 3) {
      pos = e;
      continue;
    }
    int cc = idx[s], a = idx[s + 1], b = idx[s + 2];
    // Looks for triangles in a row that share their first index and close around it. In 4 0 1, 4 1
    // 2, 4 2 3, 4 3 0 the rim grows to 0, 1, 2, 3, and the fan closes when the last index is 0
    // again.
    std::vector<int> rim{a};
    int prevLast = b, p = e, closedAt = -1;
    for (;;) {
      int s2 = 0, e2 = 0;
      if (P.NextFace(p, s2, e2) != 3 || idx[s2] != cc || idx[s2 + 1] != prevLast) break;
      rim.push_back(idx[s2 + 1]);
      prevLast = idx[s2 + 2];
      p = e2;
      if (prevLast == a) {
        closedAt = p;
        break;
      }
    }
    if (closedAt < 0) {
      // Moves on by one triangle only, so a closed fan that starts inside this run is still found.
      pos = e;
      continue;
    }
    // The centre of a closed fan of at least four triangles gets the normalised sum of its rim
    // normals, which were set above.
    if (rim.size() > 3) {
      brVector sum;
      for (int r : rim) sum += P.GetNorm(r);
      P.SetNorm(sum.Length2() <= d2 ? brVector() : sum / std::sqrt(sum.Length2()), cc);
    }
    pos = closedAt;
  }
}

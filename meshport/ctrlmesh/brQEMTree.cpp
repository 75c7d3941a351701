// Collapse candidates of the decimation in a B+ tree.
#include "brQEMTree.h"

#include <new>

#include "brElHash.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brPoison.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brQEMTree";

brHalf *Mate(brHalf *h) {
  brEdge *e = h->HfEd();
  if (!e) return nullptr;
  return e->LfHf() == h ? e->RtHf() : e->LfHf();
}

int EndValenceOf(int const *ids, int n) {
  if (n == 0) return 0;
  brModel *m = Cur();
  return brQEMTree::EndValence(m->FindEd(ids[0]), ids[0] == ids[n - 1] ? nullptr : m->FindEd(ids[n - 1]));
}

// Keys are quadric errors, sums of squared distances: two count as equal within the square of
// the distance tolerance. (Within the distance tolerance itself, every error of a fine mesh
// ties and the order would fall to the shape alone.)
double KeyTol() {
  double t = Eps()->DistTol();
  return t * t;
}

}  // namespace

brQEMTree::brQEMTree(int n) {
  try {
    size_t size = static_cast<size_t>(n > 0 ? n : 0) + 2;
    m_rec.reserve(size);
    m_blocks.reserve(size / (kFan / 2) + 4);
    brHugePages(m_rec);
    brHugePages(m_blocks);
    m_rec.resize(size);
    m_root = NewBlock(true);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 10);
  }
}

// Free blocks are poisoned: the storage is handed back whole.
brQEMTree::~brQEMTree() {
  for (int b : m_blockFree) brUnpoison(&m_blocks[static_cast<size_t>(b)], sizeof(brQEMBlock));
}

int brQEMTree::EdValence(brEdge *e) {
  if (!e) return 0;
  int sum = 0;
  for (brHalf *h0 : {e->LfHf(), e->RtHf()}) {
    brHalf *h = h0;
    int guard = 0;
    do {
      sum++;
      brHalf *m = Mate(h);
      if (!m) break;
      h = m->NextHf();
    } while (h && h != h0 && ++guard < 1000000);
  }
  return sum;
}

int brQEMTree::EndValence(brEdge *first, brEdge *last) {
  if (!last) return 2 * EdValence(first);
  return EdValence(first) + EdValence(last);
}

int brQEMTree::Order(double pk, int pn, int pev, int pmid, double key, int n, int endVal, int mid,
                     double tol) {
  if (key - tol > pk) return -1;
  if (key + tol < pk) return 1;
  if (pn != n) return pn > n ? -1 : 1;
  if (pev != endVal) return pev < endVal ? -1 : 1;
  if (n == 0) return -1;
  return pmid > mid ? 1 : -1;
}

// The place of a live handle in its leaf.
int brQEMTree::Slot(int node) const {
  brQEMBlock const &b = m_blocks[static_cast<size_t>(m_rec[node].leaf)];
  for (int i = 0; i < b.cnt; i++)
    if (b.h[i] == node) return i;
  return -1;
}

double brQEMTree::Key(int node) const {
  if (node <= kHeader || m_rec[node].leaf < 0) return 0.0;
  return m_blocks[static_cast<size_t>(m_rec[node].leaf)].key[Slot(node)];
}

int brQEMTree::EndVal(int node) const {
  if (node <= kHeader || m_rec[node].leaf < 0) return 0;
  return m_blocks[static_cast<size_t>(m_rec[node].leaf)].ev[Slot(node)];
}

// The stored entry's end valence is the one from its insertion (the valences around a live
// candidate do not change: a collapse nearby takes it out of the tree first).
int brQEMTree::Compare(int node, double key, brArray<int> const &ids) const {
  int n = ids.Size();
  int ev = EndValenceOf(ids.Data(), n), mid = n ? ids[n / 2] : 0;
  if (node <= kHeader || m_rec[node].leaf < 0) return Order(0.0, 0, 0, 0, key, n, ev, mid, KeyTol());
  brQEMBlock const &b = m_blocks[static_cast<size_t>(m_rec[node].leaf)];
  int i = Slot(node);
  return Order(b.key[i], b.n[i], b.ev[i], b.mid[i], key, n, ev, mid, KeyTol());
}

int brQEMTree::NewBlock(bool leaf) {
  int b;
  if (!m_blockFree.empty()) {
    b = m_blockFree.back();
    m_blockFree.pop_back();
    brUnpoison(&m_blocks[static_cast<size_t>(b)], sizeof(brQEMBlock));
  } else {
    // The storage grows only while no block is free, so no poisoned block is moved.
    try {
      m_blocks.emplace_back();
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 20);
    }
    b = static_cast<int>(m_blocks.size()) - 1;
  }
  brQEMBlock &k = m_blocks[static_cast<size_t>(b)];
  k.cnt = 0;
  k.parent = -1;
  k.leaf = leaf;
  return b;
}

void brQEMTree::FreeBlock(int b) {
  m_blocks[static_cast<size_t>(b)].cnt = 0;
  m_blockFree.push_back(b);
  brPoison(&m_blocks[static_cast<size_t>(b)], sizeof(brQEMBlock));
}

void brQEMTree::Put(brQEMBlock &b, int i, Entry const &e) {
  b.key[i] = e.key;
  b.n[i] = e.n;
  b.ev[i] = e.ev;
  b.mid[i] = e.mid;
  b.h[i] = e.h;
}

// Entry i of block b names its owner: a candidate's leaf, a child's parent.
void brQEMTree::SetOwner(int b, int i) {
  brQEMBlock &k = m_blocks[static_cast<size_t>(b)];
  if (k.leaf)
    m_rec[k.h[i]].leaf = b;
  else
    m_blocks[static_cast<size_t>(k.h[i])].parent = b;
}

void brQEMTree::Place(int b, int i, Entry const &e) {
  if (m_blocks[static_cast<size_t>(b)].cnt < kFan) {
    brQEMBlock &k = m_blocks[static_cast<size_t>(b)];
    for (int j = k.cnt; j > i; j--) Put(k, j, Get(k, j - 1));
    Put(k, i, e);
    k.cnt++;
    SetOwner(b, i);
    return;
  }
  // Full: the kFan + 1 entries split into two blocks; the upper one's least entry goes up.
  Entry all[kFan + 1];
  {
    brQEMBlock const &k = m_blocks[static_cast<size_t>(b)];
    for (int j = 0, o = 0; j <= kFan; j++) all[j] = j == i ? e : Get(k, o++);
  }
  int r = NewBlock(m_blocks[static_cast<size_t>(b)].leaf);
  brQEMBlock &k = m_blocks[static_cast<size_t>(b)], &u = m_blocks[static_cast<size_t>(r)];
  int keep = (kFan + 1) / 2;
  for (int j = 0; j < keep; j++) Put(k, j, all[j]);
  k.cnt = keep;
  for (int j = keep; j <= kFan; j++) Put(u, j - keep, all[j]);
  u.cnt = kFan + 1 - keep;
  for (int j = 0; j < k.cnt; j++) SetOwner(b, j);
  for (int j = 0; j < u.cnt; j++) SetOwner(r, j);
  Entry sep = all[keep];
  sep.h = r;
  AddChild(k.parent, b, sep);
}

void brQEMTree::AddChild(int p, int after, Entry sep) {
  if (p < 0) {
    // The root split: a new root above both halves.
    int root = NewBlock(false);
    brQEMBlock &k = m_blocks[static_cast<size_t>(root)];
    k.h[0] = after;
    k.key[0] = 0.0;
    k.n[0] = k.ev[0] = k.mid[0] = 0;
    Put(k, 1, sep);
    k.cnt = 2;
    SetOwner(root, 0);
    SetOwner(root, 1);
    m_root = root;
    return;
  }
  brQEMBlock const &k = m_blocks[static_cast<size_t>(p)];
  int i = 0;
  while (i < k.cnt && k.h[i] != after) i++;
  Place(p, i + 1, sep);
}

// Takes an empty child out of inner block p; a block left empty goes in turn, and a root left
// with one child hands the root to it.
void brQEMTree::DropChild(int p, int child) {
  FreeBlock(child);
  brQEMBlock &k = m_blocks[static_cast<size_t>(p)];
  int i = 0;
  while (i < k.cnt && k.h[i] != child) i++;
  for (int j = i + 1; j < k.cnt; j++) Put(k, j - 1, Get(k, j));
  k.cnt--;
  if (k.cnt == 0 && k.parent >= 0) {
    DropChild(k.parent, p);
    return;
  }
  // A root of one child gives way to it, and so on down: an inner block below the root may be
  // left with one child, and a root that kept one would be left with none once that child
  // empties (a search would then read a freed block).
  if (p != m_root) return;
  while (!m_blocks[static_cast<size_t>(m_root)].leaf && m_blocks[static_cast<size_t>(m_root)].cnt == 1) {
    int old = m_root;
    m_root = m_blocks[static_cast<size_t>(old)].h[0];
    m_blocks[static_cast<size_t>(m_root)].parent = -1;
    FreeBlock(old);
  }
}

int brQEMTree::Insert(double key, brArray<int> const &ids) {
  int n = ids.Size();
  return Insert(key, ids.Data(), n, EndValenceOf(ids.Data(), n));
}

int brQEMTree::Insert(double key, int const *ids, int n, int endVal, int tag) {
  int mid = n ? ids[n / 2] : 0;
  double tol = KeyTol();
  // Down the inner blocks: into the last child whose least entry the new one comes after.
  int b = m_root;
  FetchBlock(b);
  while (!m_blocks[static_cast<size_t>(b)].leaf) {
    brQEMBlock const &k = m_blocks[static_cast<size_t>(b)];
    int c = k.cnt - 1;
    while (c > 0 && Order(k.key[c], k.n[c], k.ev[c], k.mid[c], key, n, endVal, mid, tol) > 0) c--;
    b = k.h[c];
    FetchBlock(b);
  }
  // In the leaf: before the first entry the new one comes before (after equal ones).
  int at;
  {
    brQEMBlock const &k = m_blocks[static_cast<size_t>(b)];
    at = 0;
    while (at < k.cnt && Order(k.key[at], k.n[at], k.ev[at], k.mid[at], key, n, endVal, mid, tol) < 0) at++;
  }
  int slot = -1;
  if (n > kInline) {
    try {
      if (!m_longFree.empty()) {
        slot = m_longFree.back();
        m_long[slot].assign(ids, ids + n);
        m_longFree.pop_back();
      } else {
        m_long.emplace_back(ids, ids + n);
        slot = static_cast<int>(m_long.size()) - 1;
      }
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 30);
    }
  }
  int x;
  if (m_free >= 0) {
    x = m_free;
    m_free = m_rec[x].in[0];
  } else {
    if (m_fresh >= static_cast<int>(m_rec.size())) {
      try {
        m_rec.resize(m_rec.size() * 2);
      } catch (std::bad_alloc const &) {
        if (slot >= 0) m_longFree.push_back(slot);
        throw brErrNoMemory(kSrc, 40);
      }
    }
    x = m_fresh++;
  }
  brQEMRec &r = m_rec[x];
  r.n = n;
  r.tag = tag;
  if (slot >= 0)
    r.in[0] = slot;
  else
    for (int i = 0; i < n; i++) r.in[i] = ids[i];
  try {
    Place(b, at, Entry{key, n, endVal, mid, x});
  } catch (...) {
    r.leaf = -1;
    r.n = 0;
    r.in[0] = m_free;
    m_free = x;
    if (slot >= 0) m_longFree.push_back(slot);
    throw;
  }
  m_live++;
  return x;
}

int brQEMTree::Min(double *key) const {
  int b = m_root;
  while (!m_blocks[static_cast<size_t>(b)].leaf) b = m_blocks[static_cast<size_t>(b)].h[0];
  brQEMBlock const &k = m_blocks[static_cast<size_t>(b)];
  if (k.cnt == 0) {
    if (key) *key = 0.0;
    return kHeader;
  }
  if (key) *key = k.key[0];
  return k.h[0];
}

void brQEMTree::Remove(int x) {
  if (x <= kHeader || x >= static_cast<int>(m_rec.size()) || m_rec[x].leaf < 0) return;
  brQEMRec &r = m_rec[x];
  int b = r.leaf, i = Slot(x);
  brQEMBlock &k = m_blocks[static_cast<size_t>(b)];
  for (int j = i + 1; j < k.cnt; j++) Put(k, j - 1, Get(k, j));
  k.cnt--;
  if (k.cnt == 0 && k.parent >= 0) DropChild(k.parent, b);
  if (r.n > kInline) {
    std::vector<int>().swap(m_long[r.in[0]]);
    m_longFree.push_back(r.in[0]);
  }
  r.leaf = -1;
  r.n = 0;
  r.tag = -1;
  r.in[0] = m_free;
  m_free = x;
  m_live--;
}

#pragma once
// The benchmark peer with pointer-linked half-edges: CGAL's Polyhedron_3 over plain double
// coordinates, filled from a triangle list through its incremental builder.
#include <CGAL/Polyhedron_3.h>
#include <CGAL/Polyhedron_incremental_builder_3.h>
#include <CGAL/Simple_cartesian.h>

#include <vector>

typedef CGAL::Simple_cartesian<double> CgalKernel;
typedef CGAL::Polyhedron_3<CgalKernel> CgalMesh;

// pointAt(i) gives the i-th point's x, y and z through three doubles.
template <class PointAt> class CgalTriangles : public CGAL::Modifier_base<CgalMesh::HalfedgeDS> {
public:
  CgalTriangles(int points, PointAt pointAt, std::vector<int> const &tri)
      : m_points(points), m_at(pointAt), m_tri(tri) {}
  void operator()(CgalMesh::HalfedgeDS &hds) override {
    CGAL::Polyhedron_incremental_builder_3<CgalMesh::HalfedgeDS> b(hds, true);
    std::size_t faces = m_tri.size() / 3;
    b.begin_surface(static_cast<std::size_t>(m_points), faces, 3 * faces);
    for (int i = 0; i < m_points; i++) {
      double x, y, z;
      m_at(i, x, y, z);
      b.add_vertex(CgalKernel::Point_3(x, y, z));
    }
    for (std::size_t f = 0; f < faces; f++) {
      b.begin_facet();
      for (int k = 0; k < 3; k++) b.add_vertex_to_facet(static_cast<std::size_t>(m_tri[3 * f + k]));
      b.end_facet();
    }
    b.end_surface();
  }

private:
  int m_points;
  PointAt m_at;
  std::vector<int> const &m_tri;
};

// A new mesh of the triangles; null when the builder refused them.
template <class PointAt>
CgalMesh *CgalBuild(int points, PointAt pointAt, std::vector<int> const &tri) {
  CgalMesh *mesh = new CgalMesh;
  CgalTriangles<PointAt> fill(points, pointAt, tri);
  mesh->delegate(fill);
  if (mesh->size_of_facets() != tri.size() / 3) {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

// The x of every half-edge's vertex, facet by facet; *halves counts them.
inline double CgalWalk(CgalMesh const &mesh, long *halves) {
  double sum = 0.0;
  for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
    auto h0 = f->facet_begin(), h = h0;
    do {
      sum += h->vertex()->point().x();
      ++*halves;
    } while (++h != h0);
  }
  return sum;
}

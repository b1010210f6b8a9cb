// ScanPass<Info>: the interface of every pass over the elements of an edit,
// the points (Info = st_EDPointInfo) or the polygons (st_EDPolygonInfo).
//
// The host's scans call a plain function per element; ScanFuncs turns that
// call into scan() on whatever pass is behind the data pointer. No data, no
// virtual destructor: passes are locals destroyed through their own class,
// never through this interface.
#pragma once

template <typename Info>
class ScanPass {
 public:
  // One element of the host's scan; `info` is the host's and valid for this call only.
  virtual void scan(const Info* info) = 0;

 protected:
  ScanPass() = default;
  ScanPass(const ScanPass&) = default;
  ScanPass& operator=(const ScanPass&) = default;
  ~ScanPass() = default;
};

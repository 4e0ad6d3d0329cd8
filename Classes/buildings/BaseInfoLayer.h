#pragma once
// The common frame of the building panels that the building menu opens: the
// building (by entity id, so a building that goes leaves no dangling
// pointer), the page it opens on, and the wall pieces it acts on together.
//
// So far the least of each panel: it places itself in the running scene
// under its tag and name and remembers what it was opened with; the pages
// themselves come later. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class CBuildingUnit;

class BaseInfoLayer : public engine::Layer {
 public:
  enum VIEW_TYPE {
    VIEW_INFO = 0,
    VIEW_UPGRADE = 1,
    VIEW_PRODUCE = 2,
    VIEW_TECH = 5,
    VIEW_FUNCTION = 7,
  };

  int getEntityID() const { return m_nEntityID; }
  int getViewType() const { return m_nViewType; }
  // The kind of the panel's building, read when the panel opened (0 when
  // the building did not exist).
  int getNameID() const { return m_nNameID; }
  // The wall pieces the panel acts on together (entity ids, in row order).
  void setBuildNum(const std::vector<CBuildingUnit*>& buildings);
  const std::vector<int>& getBuildNum() const { return m_vecBuildNum; }

 protected:
  BaseInfoLayer() = default;
  // Creates a T for the building and adds it to the running scene.
  template <class T>
  static T* open(int entityId, int view, int tag, const std::string& name) {
    auto* panel = engine::createWith<T>([&](T* p) {
      static_cast<BaseInfoLayer*>(p)->setPanel(entityId, view);
      return p->init();
    });
    return addPanel(panel, tag, name);
  }
  void setPanel(int entityId, int view);
  template <class T>
  static T* addPanel(T* panel, int tag, const std::string& name);

  int m_nEntityID = 0;
  int m_nViewType = VIEW_INFO;
  int m_nNameID = 0;
  std::vector<int> m_vecBuildNum;
};

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

template <class T>
T* BaseInfoLayer::addPanel(T* panel, int tag, const std::string& name) {
  return ScreenOpener::addToRunningScene(panel, LAYER_TAG_POPUP_Z, tag, name);
}

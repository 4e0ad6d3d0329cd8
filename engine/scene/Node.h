#pragma once
// The scene-graph node: a tree of reference-counted nodes with a 2D
// transform, visibility, opacity and colour, tags and names, timers, actions
// and event listeners.
//
// Ownership: a parent retains its children; removing a child releases it (a
// child created, added and removed within one frame dies at that frame's pool
// drain; one removed later dies inside the removal call). A node's destructor
// stops its actions (their callbacks do not run), removes its timers and
// listeners, releases its user object, and then releases its children in child
// order, so a subclass destructor body still sees its children.
//
// Drawing order: children sorted by local z, then by order of arrival (a
// later child at equal z draws above and is hit first). The visit order of a
// node is its children with z < 0, the node itself, then its children with
// z >= 0; later in the visit of the running scene means on top.
//
// Transform: local = translate(position) · rotate(rotation, clockwise) ·
// scale(scaleX, scaleY) · translate(-anchor × contentSize), so the anchor sits
// at the position. ignoreAnchorPointForPosition(true) drops the last factor.
// A node whose world transform is singular (a scale of 0) maps every point to
// (0, 0) and never hit-tests.
//
// Running state: adding to a running parent runs onEnter then
// onEnterTransitionDidFinish over the subtree before addChild returns;
// removing a running node runs onExitTransitionDidStart and onExit, then
// cleanup when asked, before the removal returns. Overrides of the hooks call
// the base. onEnter resumes the node's timers, actions and listeners; onExit
// pauses them; cleanup stops the actions and timers of the whole subtree
// (listeners stay until the node dies).
//
// Subclasses: sprites, labels, widgets, tile maps and armatures derive from
// Node. Widgets keep their renderer nodes as "protected children" (see
// addProtectedChild), outside getChildren() but inside the visit, transform
// and running state. Everything here belongs to the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  ~Node() override;
  virtual bool init();

  // ---- tree ------------------------------------------------------------
  // Misuse (asserts, ignored in Release): a null child, a child that already
  // has a parent, adding a node to itself.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  // Removes this node from its parent with cleanup.
  virtual void removeFromParent();
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren();
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  Node* getParent() const { return parent_; }
  // A retained copy in drawing order: a walk survives removals.
  Vector<Node*> getChildren() const;
  // The live list in drawing order; do not change the tree while walking it.
  const std::vector<Node*>& getChildrenView() const;
  size_t getChildrenCount() const { return children_.size(); }
  // Direct children only; among several matches the one on top wins; null
  // when none matches.
  virtual Node* getChildByTag(int tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  template <typename T>
  T getChildByName(const std::string& name) const {
    return dynamic_cast<T>(getChildByName(name));
  }
  // The scene at the root of this node's tree, or null.
  Scene* getScene() const;
  // Sorts the children into drawing order (done lazily by every reader).
  virtual void sortAllChildren();

  // ---- identity ------------------------------------------------------------
  int getTag() const { return tag_; }
  virtual void setTag(int tag) { tag_ = tag; }
  const std::string& getName() const { return name_; }
  virtual void setName(const std::string& name) { name_ = name; }
  // Class name for dumps ("Node", "Sprite", or the game's own class).
  virtual std::string getDescription() const;
  // Text shown by the tree dump (labels and text widgets override it).
  virtual std::string getDumpText() const { return ""; }
  // The subtree as text, one line per node, indented two spaces per level,
  // children in drawing order: class, name, tag, position, size, visible, text:
  //   Layer name="main" tag=7 pos=(0,0) size=(1280,720) visible=1 text=""
  // Tests and the desktop host print it to show what a screen holds.
  std::string dumpTree() const;

  // ---- z order -----------------------------------------------------------
  // A new value re-sorts and makes this the latest arrival at that z.
  virtual void setLocalZOrder(int z);
  void setZOrder(int z) { setLocalZOrder(z); }
  int getLocalZOrder() const { return localZOrder_; }
  int getZOrder() const { return localZOrder_; }
  // Recorded only (drawing is not modelled).
  virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }
  float getGlobalZOrder() const { return globalZOrder_; }
  unsigned long getOrderOfArrival() const { return orderOfArrival_; }

  // ---- transform -------------------------------------------------------------
  // Position, anchor, size and scale, read or changed, first run a layout
  // still due over this node (see "deferred layout" below).
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const {
    settleLayout();
    return position_;
  }
  void getPosition(float* x, float* y) const;
  void setPositionX(float x) { setPosition(Vec2(x, getPosition().y)); }
  void setPositionY(float y) { setPosition(Vec2(getPosition().x, y)); }
  float getPositionX() const { return getPosition().x; }
  float getPositionY() const { return getPosition().y; }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchorPoint_; }
  // anchor × content size.
  Vec2 getAnchorPointInPoints() const;
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const {
    settleLayout();
    return contentSize_;
  }
  // Both factors; getScale() returns scaleX.
  virtual void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  float getScale() const { return scaleX_; }
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, positive clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  // Recorded, not part of the 2D transform.
  virtual void setRotation3D(const Vec3& rotation) { rotation3D_ = rotation; }
  const Vec3& getRotation3D() const { return rotation3D_; }
  virtual void ignoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  // The axis-aligned box of (0, 0, w, h) in the parent's space.
  virtual Rect getBoundingBox() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The same, relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
  // Whether `worldPoint` falls on (0, 0, w, h) of this node, edges included;
  // false when the world transform is singular. Widgets refine it.
  virtual bool hitTest(const Vec2& worldPoint) const;
  // The axis-aligned box of (0, 0, w, h) in world space.
  Rect getWorldBoundingBox() const;
  // Clipping nodes and clipping containers return true and give the world
  // rectangle their descendants are cut to (the tree tools' isShown reads it).
  virtual bool isClippingChildren() const { return false; }
  virtual Rect getClippingRectInWorld() const { return getWorldBoundingBox(); }

  // ---- deferred layout ---------------------------------------------------------
  // A container whose children another node places (a list's inner
  // container, placed by its list) may put the placing off: markLayoutDue
  // names the node that places them, and its layOutDue() then runs once,
  // before the first read or change of the container's position or size or
  // of a child's (transforms, bounding boxes and hit tests included), or at
  // the latest at the frame's end (runDueLayouts, called by the director).
  // So a run of changes lays out once, and no reader sees a stale place.
  // The owner clears the mark before it dies.
  void markLayoutDue(Node* owner);
  void clearLayoutDue() { dueLayoutOwner_ = nullptr; }
  bool isLayoutDue() const { return dueLayoutOwner_ != nullptr; }
  // Every layout still due, in marking order from the last; one that marks
  // again runs again.
  static void runDueLayouts();

  // ---- visibility, opacity, colour -------------------------------------------
  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  // Opacity multiplied down from every ancestor that cascades.
  uint8_t getDisplayedOpacity() const;
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }
  Color3B getDisplayedColor() const;
  // Whether this node's opacity/colour reach its children (on by default).
  virtual void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // ---- user slots --------------------------------------------------------------
  // Pointer-sized, never freed by the engine (ints travel through intptr_t).
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }
  // Retained; released on replacement and when the node dies.
  void setUserObject(Ref* object);
  Ref* getUserObject() const { return userObject_; }

  // ---- life cycle hooks --------------------------------------------------------
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and unschedules timers and updates across the subtree.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // Calls `visitor` for this subtree in visit order (see above), protected
  // children included, invisible nodes included.
  virtual void visit(const std::function<void(Node*)>& visitor);

  // ---- timers ------------------------------------------------------------
  // Entries register paused while the node is not running or is paused.
  Scheduler* getScheduler() const { return scheduler_; }
  virtual void update(float dt);
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(SEL_SCHEDULE selector);
  void schedule(SEL_SCHEDULE selector, float interval);
  void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
  void scheduleOnce(SEL_SCHEDULE selector, float delay);
  void unschedule(SEL_SCHEDULE selector);
  bool isScheduled(SEL_SCHEDULE selector) const;
  void schedule(const std::function<void(float)>& callback, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                float delay, const std::string& key);
  void scheduleOnce(const std::function<void(float)>& callback, float delay,
                    const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Every timer and the update.
  void unscheduleAllCallbacks();

  // ---- actions ---------------------------------------------------------
  ActionManager* getActionManager() const { return actionManager_; }
  // Never steps synchronously; a null action is a misuse. Returns `action`.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  // Stops every running action with that tag.
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // ---- pause -------------------------------------------------------------
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
  // The node's own timers, actions and listeners only.
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }

 protected:
  Node();

  // Called after the content size changed (widgets relayout here).
  virtual void contentSizeDidChange() {}
  // The owner's side of markLayoutDue: places the marked container's
  // children (the mark is already cleared when it is called).
  virtual void layOutDue() {}
  // Called when the node was added to / removed from a parent.
  virtual void parentDidChange() {}

  // Renderer children of widgets: owned, entered, exited and visited like
  // children (protected ones first at each z side), but not listed by
  // getChildren() nor found by tag or name lookups.
  void addProtectedChild(Node* child, int localZOrder = 0, int tag = INVALID_TAG);
  void removeProtectedChild(Node* child, bool cleanup = true);
  void removeAllProtectedChildren();
  Node* getProtectedChildByTag(int tag) const;
  const std::vector<Node*>& getProtectedChildrenView() const;

  void setParent(Node* parent) { parent_ = parent; }

 private:
  void insertChild(Node* child, int z);
  void detachChild(Node* child, std::vector<Node*>& list, bool cleanup);
  void enterChild(Node* child);
  bool schedulingPaused() const { return !running_ || paused_; }
  // Runs the layout due over this node or over its parent's children, if any.
  void settleLayout() const {
    if (dueLayoutOwner_ != nullptr || (parent_ != nullptr && parent_->dueLayoutOwner_ != nullptr))
      runLayoutsDueHere();
  }
  void runLayoutsDueHere() const;
  // Removes the listeners bound to this node, and those bound while they go.
  void dropListeners();

  Node* parent_ = nullptr;
  std::vector<Node*> children_;           // retained
  std::vector<Node*> protectedChildren_;  // retained
  mutable bool childrenDirty_ = false;
  mutable bool protectedDirty_ = false;

  int tag_ = INVALID_TAG;
  std::string name_;
  int localZOrder_ = 0;
  float globalZOrder_ = 0;
  unsigned long orderOfArrival_ = 0;

  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  Vec3 rotation3D_;
  bool ignoreAnchor_ = false;

  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_ = Color3B::WHITE;
  bool cascadeOpacity_ = true;
  bool cascadeColor_ = true;

  void* userData_ = nullptr;
  Ref* userObject_ = nullptr;

  bool running_ = false;
  bool paused_ = false;

  Node* dueLayoutOwner_ = nullptr;  // not retained; set while a layout is due
  bool inDueList_ = false;          // listed for the frame's end
  // Set once a listener is bound to this node, so that the destruction of
  // the many nodes that never had one asks the dispatcher nothing.
  bool hadListeners_ = false;
  friend class EventDispatcher;

  Scheduler* scheduler_;
  ActionManager* actionManager_;
  EventDispatcher* eventDispatcher_;
};

}  // namespace engine

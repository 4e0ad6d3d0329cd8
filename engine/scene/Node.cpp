/*
 * Keeps a tree of retained nodes and passes enter, exit, cleanup and visit calls down it, while
 * each node works out its own transform, opacity and colour from its ancestors on demand. The
 * insert and detach helpers are where a child joins or leaves a parent, whether it is an ordinary
 * or a protected one. Sorting and layout are lazy: changes set marks, and the next reader, or the
 * frame's end, settles them. Timers, actions and listeners live in shared managers and refer back
 * to the node, so the destructor must unbind them before the memory goes.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Incremented before use and shared by all parents, so every insertion or z change gets a number
// larger than those before it. That breaks ties between children at equal z.
unsigned long g_orderOfArrival = 0;

// Containers whose layout was put off since the last frame's end.
std::vector<Node*>& dueContainers() {
  // Holds plain pointers without retaining them. The inDueList_ flag of a node says whether it is
  // listed here, which prevents duplicates and tells the destructor when it must take itself out.
  static std::vector<Node*> due;
  return due;
}

// Lower z comes first, then earlier arrival. Children with (z, arrival) of (0, 7), (-1, 9) and (0,
// 3) sort as (-1, 9), (0, 3), (0, 7).
bool drawsBefore(const Node* a, const Node* b) {
  if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
  return a->getOrderOfArrival() < b->getOrderOfArrival();
}

void sortList(std::vector<Node*>& list) { std::stable_sort(list.begin(), list.end(), drawsBefore); }

}  // namespace

Node* Node::create() {
  // A node starts with the reference from its creation, which autorelease hands to the pool. If
  // init fails it has not joined the pool yet, so it is deleted directly.
  auto* node = new Node();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

Node::Node() {
  Director* director = Director::getInstance();
  scheduler_ = director->getScheduler();
  actionManager_ = director->getActionManager();
  eventDispatcher_ = director->getEventDispatcher();
  // Kept alive for the node's life, so a node that outlives an engine reset
  // still talks to live (if orphaned) managers.
  scheduler_->retain();
  actionManager_->retain();
  eventDispatcher_->retain();
}

bool Node::init() { return true; }

Node::~Node() {
  // 1. Actions stop without running their callbacks.
  actionManager_->removeAllActionsFromTarget(this);
  // 2. Timers and listeners go.
  scheduler_->unscheduleAllForTarget(this);
  // Done while the children are still attached. Letting a listener go can run foreign code that
  // binds a new one, so the same call is repeated after the releases below.
  dropListeners();
  // 3. The user object.
  if (userObject_) {
    // The field is cleared before the release, so code run by the object's destruction finds no
    // user object here instead of a dying one.
    Ref* object = userObject_;
    userObject_ = nullptr;
    object->release();
  }
  // 4. A container still marked leaves the frame's-end list.
  if (inDueList_) {
    // The list does not retain its nodes, so runDueLayouts would otherwise pop a pointer to freed
    // memory.
    std::vector<Node*>& due = dueContainers();
    due.erase(std::remove(due.begin(), due.end(), this), due.end());
  }
  // 5. Children, in child (drawing) order.
  sortAllChildren();
  // Sorting has to come before the swap, since it works on the member lists. After the swap, code
  // run by a child's release sees this node without children and cannot disturb the loops.
  std::vector<Node*> children;
  children.swap(children_);
  std::vector<Node*> protectedChildren;
  protectedChildren.swap(protectedChildren_);
  for (Node* child : protectedChildren) {
    // Something else may still retain the child. Clearing its parent first keeps such a survivor
    // from climbing into a destroyed node. The parentDidChange hook is not called on this path.
    child->parent_ = nullptr;
    child->release();
  }
  for (Node* child : children) {
    child->parent_ = nullptr;
    child->release();
  }
  // 6. Whatever the releases above bound to this node meanwhile (a let-go
  // listener's or the user object's clean-up) goes too: nothing stays bound
  // to a freed node.
  dropListeners();
  // The managers are released last because every step above still calls them.
  eventDispatcher_->release();
  actionManager_->release();
  scheduler_->release();
}

// Clears the flag before each removal, so a listener bound during the removal sets it again and
// causes another pass. A node that never had a listener skips the dispatcher entirely.
void Node::dropListeners() {
  // Each listener let go may bind another to this node; the binding sets the
  // flag again.
  while (hadListeners_) {
    hadListeners_ = false;
    eventDispatcher_->removeEventListenersForTarget(this);
  }
}

std::string Node::getDescription() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a malloc'ed buffer or null, hence the std::free below, which accepts
  // null. On failure the raw type name is used.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  const std::string prefix = "engine::";
  // Only a leading engine prefix is cut: "engine::Sprite" becomes "Sprite", while a class in
  // another namespace keeps its full name.
  if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
  return name;
}

namespace {

std::string dumpNumber(float v) {
  char buf[32];
  // %g drops trailing zeros and keeps six significant digits: 1280 prints as "1280", 0.5 as "0.5"
  // and 1234567 as "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Writes a node's line before its children's, two spaces deeper per level. It walks
// getChildrenView, so protected children do not appear in the dump. Names and texts are written as
// they are, without escaping quotes or line breaks.
void dumpInto(const Node* node, int depth, std::ostringstream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << node->getDescription() << " name=\""
      << node->getName() << "\" tag=" << node->getTag() << " pos=("
      << dumpNumber(node->getPositionX()) << "," << dumpNumber(node->getPositionY()) << ") size=("
      << dumpNumber(node->getContentSize().width) << ","
      << dumpNumber(node->getContentSize().height) << ") visible=" << (node->isVisible() ? 1 : 0)
      << " text=\"" << node->getDumpText() << "\"\n";
  for (const Node* child : node->getChildrenView()) dumpInto(child, depth + 1, out);
}

}  // namespace

std::string Node::dumpTree() const {
  std::ostringstream out;
  dumpInto(this, 0, out);
  return out.str();
}

// ---- tree ------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
  assert(child && "addChild: null child");
  if (!child) return;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  assert(child && "addChild: null child");
  if (!child) return;
  // The tag is set before the insertion, because onEnter may run inside it and should already see
  // the tag. The name variant below keeps the same order.
  child->setTag(tag);
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  assert(child && "addChild: null child");
  if (!child) return;
  child->setName(name);
  insertChild(child, localZOrder);
}

// Links the child completely before any hook runs: reference, z, arrival number, parent and list
// entry come first, then parentDidChange, then the enter hooks. A hook can therefore remove the
// child again or look up its siblings. Callers must have ruled out null, since the asserts read
// through the pointer.
void Node::insertChild(Node* child, int z) {
  assert(child != this && "addChild: a node cannot be its own child");
  assert(!child->parent_ && "addChild: the child already has a parent");
  if (child == this || child->parent_) return;
  child->retain();
  // Written directly instead of through setLocalZOrder, so an override of that method is not
  // called on insertion.
  child->localZOrder_ = z;
  child->orderOfArrival_ = ++g_orderOfArrival;
  child->parent_ = this;
  children_.push_back(child);
  childrenDirty_ = true;
  child->parentDidChange();
  enterChild(child);
}

void Node::enterChild(Node* child) {
  // Under a parent that is not running the child just waits; the parent's own onEnter reaches it
  // later.
  if (!running_) return;
  child->onEnter();
  // onEnter may have removed the child again.
  if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
}

// Follows the same steps as insertChild but fills the protected list. The tag always overwrites
// the child's own, with INVALID_TAG when the caller gives none, and is stored without calling
// setTag.
void Node::addProtectedChild(Node* child, int localZOrder, int tag) {
  assert(child && "addProtectedChild: null child");
  assert(!(child && child->parent_) && "addProtectedChild: the child already has a parent");
  if (!child || child == this || child->parent_) return;
  child->retain();
  child->localZOrder_ = localZOrder;
  child->tag_ = tag;
  child->orderOfArrival_ = ++g_orderOfArrival;
  child->parent_ = this;
  protectedChildren_.push_back(child);
  protectedDirty_ = true;
  child->parentDidChange();
  enterChild(child);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (!parent_) return;
  Node* parent = parent_;
  auto& protectedList = parent->protectedChildren_;
  // The child does not record which list holds it, so the parent's protected list is searched. An
  // ordinary child goes through the virtual removeChild, so a parent's override takes part in the
  // removal.
  if (std::find(protectedList.begin(), protectedList.end(), this) != protectedList.end())
    parent->detachChild(this, protectedList, cleanup);
  else
    parent->removeChild(this, cleanup);
}

namespace {
// A child is in a list at most once; the search runs from the back, where
// the children added last (bullets and effects, which come and go most) are,
// after a look at the front, where the oldest is: a list kept to a length
// (a chat list at its cap) drops its oldest child at every new one.
std::vector<Node*>::iterator findChild(std::vector<Node*>& list, Node* child) {
  if (!list.empty() && list.front() == child) return list.begin();
  auto it = std::find(list.rbegin(), list.rend(), child);
  // A reverse iterator's base lies one past its element, so it is stepped back: in {A, B, C} a
  // match on B has its base at C, and the step before that is B.
  return it == list.rend() ? list.end() : std::prev(it.base());
}
}  // namespace

// Takes a child out of either list. It exits first, is then cleaned up if asked, and is unlinked
// last, so its hooks still see their parent. A child that is not in the list is ignored.
void Node::detachChild(Node* child, std::vector<Node*>& list, bool cleanup) {
  auto it = findChild(list, child);
  if (it == list.end()) return;
  // Keep the child alive through its exit hooks.
  child->retain();
  // Both must be running: a child that has already exited, or never entered, gets no exit hooks.
  if (running_ && child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  it = findChild(list, child);  // the hooks may change the list
  // If a hook has already removed the child, that nested call gave up the parent's reference, and
  // releasing it here again would be one time too many.
  if (it != list.end()) {
    list.erase(it);
    child->parent_ = nullptr;
    child->parentDidChange();
    child->release();  // the parent's reference
  }
  // Drops the temporary reference. The child may be destroyed here, so callers must hold their own
  // reference if they want to use it afterwards.
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  detachChild(child, children_, cleanup);
}

void Node::removeProtectedChild(Node* child, bool cleanup) {
  if (!child) return;
  detachChild(child, protectedChildren_, cleanup);
}

void Node::removeAllProtectedChildren() {
  // A copy is walked because detachChild erases from the live list.
  std::vector<Node*> list = protectedChildren_;
  for (Node* child : list) detachChild(child, protectedChildren_, true);
}

// Removes one child at most, the topmost match; others with the same tag stay.
void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  sortAllChildren();
  // The copy retains the children, so one that an earlier child's hooks removed is still valid
  // here, and detachChild then skips it. Children added by the hooks are not in the copy and stay.
  Vector<Node*> copy = getChildren();
  for (Node* child : copy) detachChild(child, children_, cleanup);
}

// Each list is sorted only when its flag is set, so repeated reads without changes cost no sort.
// Code that adds a child or changes its z must set the flag.
void Node::sortAllChildren() {
  if (childrenDirty_) {
    sortList(children_);
    childrenDirty_ = false;
  }
  if (protectedDirty_) {
    sortList(protectedChildren_);
    protectedDirty_ = false;
  }
}

const std::vector<Node*>& Node::getChildrenView() const {
  // Sorting changes the order only, not the set of children, so it is done behind a const reader.
  // The returned reference is to the live list, which a later sort may reorder.
  const_cast<Node*>(this)->sortAllChildren();
  return children_;
}

const std::vector<Node*>& Node::getProtectedChildrenView() const {
  const_cast<Node*>(this)->sortAllChildren();
  return protectedChildren_;
}

Vector<Node*> Node::getChildren() const {
  const std::vector<Node*>& list = getChildrenView();
  Vector<Node*> copy(list.size());
  for (Node* child : list) copy.pushBack(child);
  return copy;
}

Node* Node::getChildByTag(int tag) const {
  const std::vector<Node*>& list = getChildrenView();
  // Walks from the back, where the child drawn last is, so the topmost of several matches is found
  // first.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->tag_ == tag) return *it;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  const std::vector<Node*>& list = getChildrenView();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->name_ == name) return *it;
  return nullptr;
}

Node* Node::getProtectedChildByTag(int tag) const {
  const std::vector<Node*>& list = getProtectedChildrenView();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->tag_ == tag) return *it;
  return nullptr;
}

Scene* Node::getScene() const {
  // Climbs to the root and checks only that one. The result is null for a detached tree, and a
  // scene nested below another root is not reported.
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
  // Setting the same value again does not bring the node to the front of its equals; only a real
  // change takes a new arrival number.
  if (z == localZOrder_) return;
  localZOrder_ = z;
  orderOfArrival_ = ++g_orderOfArrival;
  if (parent_) {
    // The node does not know which of the parent's lists holds it, so both are marked.
    parent_->childrenDirty_ = true;
    parent_->protectedDirty_ = true;
  }
}

// ---- transform ---------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
  // A layout still due could place this node, so it runs before the write. Otherwise it would run
  // at the next read and overwrite the new position.
  settleLayout();
  position_ = position;
}

void Node::getPosition(float* x, float* y) const {
  settleLayout();
  if (x) *x = position_.x;
  if (y) *y = position_.y;
}

void Node::setAnchorPoint(const Vec2& anchor) {
  settleLayout();
  anchorPoint_ = anchor;
}

Vec2 Node::getAnchorPointInPoints() const {
  settleLayout();
  return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
  settleLayout();
  // An equal size ends here, so contentSizeDidChange runs only for real changes.
  if (size == contentSize_) return;
  contentSize_ = size;
  contentSizeDidChange();
}

void Node::setScale(float scale) {
  // Both fields are written directly, so overrides of setScaleX and setScaleY are not called,
  // unlike in the two-factor version below.
  settleLayout();
  scaleX_ = scale;
  scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY) {
  setScaleX(scaleX);
  setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
  settleLayout();
  scaleX_ = scaleX;
}
void Node::setScaleY(float scaleY) {
  settleLayout();
  scaleY_ = scaleY;
}
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

// ---- deferred layout ----------------------------------------------------------

void Node::markLayoutDue(Node* owner) {
  // Marking again replaces the owner but keeps the single list entry. A null owner cancels the
  // layout, and an entry left in the list is then skipped by runDueLayouts.
  dueLayoutOwner_ = owner;
  if (owner == nullptr || inDueList_) return;
  inDueList_ = true;
  dueContainers().push_back(this);
}

void Node::runLayoutsDueHere() const {
  // The container's own mark first: a list inside a list item is placed
  // by its own list, the item by the outer one.
  for (const Node* container : {this, static_cast<const Node*>(parent_)}) {
    if (container == nullptr || container->dueLayoutOwner_ == nullptr) continue;
    Node* owner = container->dueLayoutOwner_;
    // The mark is cleared before the call, because placing children uses the same setters and
    // getters that lead here; with the mark still set they would start the layout again. The
    // container stays listed, and runDueLayouts later finds no owner for it.
    const_cast<Node*>(container)->dueLayoutOwner_ = nullptr;
    owner->layOutDue();
  }
}

void Node::runDueLayouts() {
  std::vector<Node*>& due = dueContainers();
  // One at a time: a layout may add marks, and a container that dies
  // meanwhile leaves the list.
  while (!due.empty()) {
    Node* container = due.back();
    due.pop_back();
    // Cleared before the layout runs, so that a layout marking this container again gets it listed
    // again and handled by a later turn of the loop.
    container->inDueList_ = false;
    if (Node* owner = container->dueLayoutOwner_) {
      container->dueLayoutOwner_ = nullptr;
      owner->layOutDue();
    }
  }
}

// Builds the matrix from the outermost factor inwards and leaves out factors that change nothing.
// With position (100, 50), size 40 by 20, anchor (0.5, 0.5) and scale 2, the anchor offset is (20,
// 10), so the node's corner (0, 0) lands at (60, 30) in the parent.
AffineTransform Node::getNodeToParentTransform() const {
  settleLayout();
  AffineTransform t = AffineTransform::translation(position_.x, position_.y);
  if (rotation_ != 0) t = t * AffineTransform::rotationClockwise(rotation_);
  if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scale(scaleX_, scaleY_);
  if (!ignoreAnchor_) {
    Vec2 a = getAnchorPointInPoints();
    if (a.x != 0 || a.y != 0) t = t * AffineTransform::translation(-a.x, -a.y);
  }
  return t;
}

AffineTransform Node::getParentToNodeTransform() const {
  return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor's matrix goes on the left, so a point passes through this node's transform first
  // and the root's last. Nothing is cached, so the cost grows with the depth of the tree.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
  return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
  return getNodeToWorldTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  AffineTransform inv = getWorldToNodeTransform();
  // A singular transform maps to (0, 0), and without this check the anchor would still be
  // subtracted from it.
  if (!getNodeToWorldTransform().isInvertible()) return Vec2::ZERO;
  return inv.apply(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
  return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

bool Node::hitTest(const Vec2& worldPoint) const {
  AffineTransform world = getNodeToWorldTransform();
  if (!world.isInvertible()) return false;
  // The point is brought into the node's own space instead of testing a world box, so a rotated
  // node is hit only on its real area and not in the corners of its bounding box.
  Vec2 p = world.inverse().apply(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

// ---- opacity and colour ---------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
  // Multiplies upwards and rounds down at every step: 128 under a parent of 128 gives 64, and
  // under a further 128 gives 32. The first ancestor that does not cascade ends the walk, so it
  // also shields the node from everything above it.
  unsigned value = opacity_;
  for (const Node* p = parent_; p; p = p->parent_) {
    if (!p->cascadeOpacity_) break;
    value = value * p->opacity_ / 255;
  }
  return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
  // Works like the opacity above, per channel and with the separate colour flag: red 200 under a
  // parent's 100 gives 78.
  unsigned r = color_.r, g = color_.g, b = color_.b;
  for (const Node* p = parent_; p; p = p->parent_) {
    if (!p->cascadeColor_) break;
    r = r * p->color_.r / 255;
    g = g * p->color_.g / 255;
    b = b * p->color_.b / 255;
  }
  return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

void Node::setUserObject(Ref* object) {
  if (object == userObject_) return;
  // The new object is retained before the old one is let go, in case the old one held its last
  // reference. The field already points to the new object when the old one's destructor may run.
  if (object) object->retain();
  Ref* old = userObject_;
  userObject_ = object;
  if (old) old->release();
}

// ---- hooks --------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so a child added by one of their hooks is entered at once by
  // addChild. The loop below works on a copy and does not see it.
  running_ = true;
  resume();
  std::vector<Node*> list = getProtectedChildrenView();
  list.insert(list.end(), getChildrenView().begin(), getChildrenView().end());
  // The plain vector holds no references, so they are taken by hand; a hook may remove a sibling
  // that is still to come.
  for (Node* child : list) child->retain();
  for (Node* child : list) {
    // Skips children that were moved away or have already entered, and stops entering more once a
    // hook has made this node exit.
    if (child->parent_ == this && !child->running_ && running_) child->onEnter();
  }
  for (Node* child : list) child->release();
}

void Node::onEnterTransitionDidFinish() {
  // The order differs from onEnter: ordinary children come first, then protected ones. The copy
  // retains them all while the hooks run.
  Vector<Node*> copy = getChildren();
  for (Node* child : getProtectedChildrenView()) copy.pushBack(child);
  for (Node* child : copy)
    if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  Vector<Node*> copy = getChildren();
  for (Node* child : getProtectedChildrenView()) copy.pushBack(child);
  // Being attached is enough here; unlike in onExit, the child's running state is not checked.
  for (Node* child : copy)
    if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
  // This node is paused and marked as not running before its children exit, so anything it
  // schedules from their exit hooks registers paused.
  pause();
  paused_ = false;  // exiting is not a pause the game asked for
  running_ = false;
  Vector<Node*> copy = getChildren();
  for (Node* child : getProtectedChildrenView()) copy.pushBack(child);
  for (Node* child : copy)
    if (child->parent_ == this && child->running_) child->onExit();
}

// Works whether or not the node is running. The retained copy keeps the children valid even if
// stopping something changes the tree.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  Vector<Node*> copy = getChildren();
  for (Node* child : getProtectedChildrenView()) copy.pushBack(child);
  for (Node* child : copy) child->cleanup();
}

// Within each side of the node the two lists are not merged by z: all protected children come
// before the ordinary ones. Protected z -1 and 5 with ordinary z -2 and 0 are visited as -1, -2,
// the node, 5, 0. The walk uses the live lists, so a visitor must not add or remove children.
void Node::visit(const std::function<void(Node*)>& visitor) {
  sortAllChildren();
  size_t pi = 0, ci = 0;
  while (pi < protectedChildren_.size() && protectedChildren_[pi]->localZOrder_ < 0)
    protectedChildren_[pi++]->visit(visitor);
  while (ci < children_.size() && children_[ci]->localZOrder_ < 0) children_[ci++]->visit(visitor);
  visitor(this);
  while (pi < protectedChildren_.size()) protectedChildren_[pi++]->visit(visitor);
  while (ci < children_.size()) children_[ci++]->visit(visitor);
}

// ---- pause ---------------------------------------------------------------------

void Node::pause() {
  // The flag outlasts this call: timers and actions added while it is set also start paused,
  // through schedulingPaused.
  paused_ = true;
  scheduler_->pauseTarget(this);
  actionManager_->pauseTarget(this);
}

void Node::resume() {
  // Since onEnter calls this, a pause set before the node enters a running tree does not survive
  // the entry.
  paused_ = false;
  scheduler_->resumeTarget(this);
  actionManager_->resumeTarget(this);
}

// ---- timers ----------------------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
  // The lambda calls the virtual update, so a subclass override is the one that runs. It holds a
  // plain pointer to the node, which is why the destructor must unschedule it. The paused state is
  // read once here, and onEnter's resume starts an entry registered earlier.
  scheduler_->scheduleUpdate([this](float dt) { update(dt); }, this, priority, schedulingPaused());
}

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0, Scheduler::REPEAT_FOREVER, 0); }

void Node::schedule(SEL_SCHEDULE selector, float interval) {
  schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
  scheduler_->schedule(selector, this, interval, repeat, delay, schedulingPaused());
}

// A repeat count of 0 means no runs after the first, so the callback runs once after the delay.
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { scheduler_->unschedule(selector, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const {
  return scheduler_->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
  schedule(callback, 0, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    const std::string& key) {
  schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
  scheduler_->schedule(callback, this, interval, repeat, delay, schedulingPaused(), key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
  schedule(callback, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

// ---- actions ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  assert(action && "runAction: null action");
  if (!action) return nullptr;
  // An action given to a node that has not entered is added paused and starts to move when onEnter
  // resumes the node.
  actionManager_->addAction(action, this, schedulingPaused());
  return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }

// The node is not passed along, so nothing here checks that the action runs on this node.
void Node::stopAction(Action* action) { actionManager_->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
  return actionManager_->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine

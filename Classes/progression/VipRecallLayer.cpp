/*
 * Builds a modal reminder and carries out the one choice made on it. create() has the node built
 * and put into the running scene; init() loads the sheet first, then stacks backdrop, pictures and
 * buttons, and attaches the touch listener last. The caller then hands over the request bytes and
 * the panel through setCmdBuffer. All four buttons lead to selectItemEvent, which tells them apart
 * by node name, and m_bDone lets only the first press count.
 */
#include "progression/VipRecallLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "progression/VIPLayer.h"
#include "session/ComService.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kName[] = "VipRecallLayer";
constexpr int kBuildUp = 31;

// The placement `key` of "viprecall"; a missing one leaves anchor and offset
// as they are (the reminder is built whatever the table holds).
void place(const char* key, engine::Vec2& anchor, engine::Vec2& offset) {
  if (UIConfig* ui = UIConfig::getUIConfig()) ui->getUIInfo("viprecall", RESOLUTION, key, anchor, offset);
}

}  // namespace

VipRecallLayer* VipRecallLayer::create() {
  VipRecallLayer* layer = ScreenOpener::addToRunningScene(engine::createNode<VipRecallLayer>(),
                                                          LAYER_TAG_POPUP_Z, engine::Node::INVALID_TAG, kName);
  // Set only once the layer is in the scene, so one that was never shown is destroyed without the
  // closing sound.
  if (layer != nullptr) layer->m_bShown = true;
  return layer;
}

// Only a reminder that was shown sounds its closing.
VipRecallLayer::~VipRecallLayer() {
  m_touch.detach();
  // Drops the frames of the sheet that init() loaded; an empty name means the configuration gave
  // no sheet.
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
  if (m_bShown) ShareFunction::SoundPlay(110, false);
}

bool VipRecallLayer::init() {
  if (!engine::Layer::init()) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // The buttons scale with the screen's width: a visible width of 960 on a design width of 640
  // gives 1.5. The test avoids a division by zero.
  m_fScaleX = DEFAULT_RESOLUTION.width > 0 ? visible.width / DEFAULT_RESOLUTION.width : 1.f;
  m_fScaleY = screenScale(visible);
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sPlist = ui->getPlist("viprecall", RESOLUTION);
  // The sheet has to be loaded before the first frameSprite call, which asks for its pictures by
  // name.
  loadSheet(m_sPlist, kName);
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  auto onPress = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectItemEvent(sender, type);
  };

  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255)));

  engine::Vec2 anchor(0.5f, 0.5f), offset;
  place("yyhd_bg", anchor, offset);
  engine::Sprite* background = frameSprite("dh_schd_bg.png");
  background->setAnchorPoint(anchor);
  background->setPosition(centre + offset);
  background->setScale(m_fScaleY);
  // Order 5 draws the background over the picture added later at the default order 0; the two
  // choice buttons at 1000 lie above both.
  addChild(background, 5);

  // The recharge buttons stand on the background's centre; their
  // placements give only the offset.
  const engine::Size backSize = background->getContentSize();
  for (const char* key : {"yyhd_qwcz_btn1", "yyhd_qwcz_btn2"}) {
    engine::Vec2 unused, shift;
    place(key, unused, shift);
    CNodeButton* recharge = CNodeButton::create(frameSprite("yyhd_sclb_cz_btn.png"), nullptr, nullptr);
    if (recharge == nullptr) return false;
    recharge->setPosition(engine::Vec2(backSize.width / 2, backSize.height / 2) + shift);
    recharge->addTouchEventListener(onPress);
    // As children of the background these buttons take on its scale. They get no name, and
    // selectItemEvent relies on that to recognise them.
    background->addChild(recharge, 10);
  }

  anchor = engine::Vec2(0.5f, 0.5f);
  offset = engine::Vec2();
  place("dh_cxvip_zx", anchor, offset);
  const std::string pictureFile = ShareFunction::formatInt("ui/dh_cxvip_zx@%d.png", RESOLUTION);
  engine::Sprite* picture = engine::Sprite::create(pictureFile);
  // An empty sprite replaces a missing file, so the buttons below still have an edge to be placed
  // from.
  if (picture == nullptr) {
    engine::log("VipRecallLayer: no picture %s", pictureFile.c_str());
    picture = engine::Sprite::create();
  }
  picture->setAnchorPoint(anchor);
  picture->setPosition(centre + offset);
  picture->setScale(m_fScaleY);
  addChild(picture);
  // Read only after anchor, position and scale are set, since the box depends on all three.
  // Centred at y 500 with height 400 and scale 0.5, the bottom is at 400.
  const float pictureBottom = picture->getBoundingBox().getMinY();

  struct Choice {
    const char* key;
    const char* picture;
    int text;
    const char* name;
  };
  const Choice choices[] = {{"tyan_ls_hb_btn", "tyan_ls_hb_btn.png", 151, "btn_cancel"},
                            {"tyan_hs_hb_btn", "tyan_hs_hb_btn.png", 150, "btn_ok"}};
  for (const Choice& choice : choices) {
    // Reset on each pass, because place() leaves both untouched when a key is missing and the
    // first button's values would carry over to the second.
    anchor = engine::Vec2(0.5f, 0.5f);
    offset = engine::Vec2();
    place(choice.key, anchor, offset);
    CNodeButton* button =
        createBtn(choice.picture, choice.text, anchor, engine::Vec2(visible.width / 2, pictureBottom) + offset);
    if (button == nullptr) return false;
    button->setScale(m_fScaleX);
    button->setName(choice.name);
    button->addTouchEventListener(onPress);
    addChild(button, 1000);
  }

  // Nothing below the reminder is touched while it is shown.
  m_touch.attach(this, true);
  return true;
}

CNodeButton* VipRecallLayer::createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                                       const engine::Vec2& position) {
  return CNodeButton::createCaptioned(picture, CMsgTxt::getMsgTxt(textId), 42 * uiScale(), anchor,
                                      position);
}

bool VipRecallLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void VipRecallLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void VipRecallLayer::setCmdBuffer(const std::string& bytes, engine::Node* owner) {
  m_cmdBuffer = bytes;
  m_pOwnerLayer = owner != nullptr ? engine::hold(owner) : nullptr;
}

// Building the string with an explicit length keeps zero bytes inside the request. A null buffer
// or a length below 1 becomes an empty request, which OK does not send.
void VipRecallLayer::setCmdBuffer(const void* buffer, int length, engine::Node* owner) {
  setCmdBuffer(buffer != nullptr && length > 0
                   ? std::string(static_cast<const char*>(buffer), static_cast<size_t>(length))
                   : std::string(),
               owner);
}

void VipRecallLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bDone) return;
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr || getParent() == nullptr) return;
  // Set before any action starts: the removal runs as an action, so the buttons can still receive
  // touches until it has taken effect.
  m_bDone = true;
  const std::string& name = button->getName();
  if (name == "btn_ok") {
    // The session takes the bytes over; without any, nothing is sent.
    if (!m_cmdBuffer.empty()) ComService::ShareComService()->SendCmd(kBuildUp, std::move(m_cmdBuffer));
  } else if (name != "btn_cancel") {
    VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
  }
  // Covers cancel and recharge, and also the string after the move, whose content is otherwise
  // unspecified.
  m_cmdBuffer.clear();
  // The held reference keeps the panel's memory valid even if it has already left the scene; the
  // parent test then skips the removal. The cast holds because setCmdBuffer accepts only nodes.
  if (auto* owner = static_cast<engine::Node*>(m_pOwnerLayer.get())) {
    if (owner->getParent() != nullptr) owner->runAction(engine::RemoveSelf::create());
  }
  runAction(engine::RemoveSelf::create());
}

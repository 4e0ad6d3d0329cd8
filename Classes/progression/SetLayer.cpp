/*
 * Builds the settings screen and applies what the player picks on it. Two tabs, sound and game,
 * share one content panel, which is emptied and refilled on a switch, so widgets inside it are
 * looked up by name at each use and not kept as members. Button touches go through
 * selectItemEvent, which tells the buttons apart by node name and calls the matching setter. The
 * setters write to the static m_gameSettings, which exists without the screen and is read by
 * startConfig and the volume getters. Changes are saved as they are made and once more when the
 * screen is destroyed.
 */
#include "progression/SetLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "session/PlatformBridge.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kFont[] = "Microsoft YaHei";
constexpr char kSwitchPicture[] = "yyhd_lq_wwc_btn.png";
using TexType = engine::ui::Widget::TextureResType;

// Scaled design units: unchanged in the low class, FSCALE above.
float S(float v) { return v * uiScale(); }

// Only the font size is scaled here; callers pass a position that has already gone through S().
engine::Label* makeLabel(int textId, float fontSize, const engine::Vec2& anchor,
                         const engine::Vec2& at) {
  engine::Label* label = engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(textId), kFont,
                                                             S(fontSize));
  label->setAnchorPoint(anchor);
  label->setPosition(at);
  return label;
}

// Only web addresses leave the game for the browser.
bool isWebAddress(const std::string& url) {
  // rfind with start 0 can match only at index 0, so this is a prefix test. It is case-sensitive,
  // and an empty text fails it.
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// The values before anything is loaded: not saved yet, map scene 0, music, effects and push on.
// startConfig replaces them when a saved set exists.
GameSettings* SetLayer::m_gameSettings = new GameSettings(false, 0, true, true, true);

SetLayer* SetLayer::create() { return engine::createNode<SetLayer>(); }

// Loads the stored settings and brings the audio engine in line with them. start() has to come
// first, since both getters read the object it fills.
void SetLayer::startConfig() {
  if (m_gameSettings == nullptr) return;
  m_gameSettings->start();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (getBGMVolume())
    audio->resumeBackgroundMusic();
  else
    audio->pauseBackgroundMusic();
  if (getEffectVolume())
    audio->resumeAllEffects();
  else
    audio->pauseAllEffects();
}

// Without a settings object music counts as on, as effects do in getEffectVolume, so callers need
// no null check of their own.
bool SetLayer::getBGMVolume() { return m_gameSettings == nullptr || m_gameSettings->m_bBGMSoundVolume; }

bool SetLayer::getEffectVolume() {
  return m_gameSettings == nullptr || m_gameSettings->m_bEffectSoundVolume;
}

SetLayer* SetLayer::getSetLayer() { return ScreenOpener::findInRunningScene<SetLayer>("SetLayer"); }

// Clearing the pointer matters: the getters, saveSettings and the setters test it for null, so
// after this call the getters answer true and the others do nothing.
void SetLayer::deleteGameSettings() {
  delete m_gameSettings;
  m_gameSettings = nullptr;
}

void SetLayer::saveSettings() {
  if (m_gameSettings != nullptr) m_gameSettings->saveSettings();
}

// Saves even if nothing was changed, which also stores the map scene that createGameSetView copied
// in. The sheet name is still empty when init gave up before looking it up, and then there are no
// frames to remove.
SetLayer::~SetLayer() {
  saveSettings();
  m_touch.detach();
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
}

// The name is what selectItemEvent acts on, so a new button needs a branch there. One picture
// serves all three button states, and a textId of 0 leaves the title to the caller. The listener
// holds a plain `this`, so the button must stay inside this screen's tree.
engine::ui::Button* SetLayer::makeButton(const std::string& picture, const std::string& name,
                                         int textId, float fontSize, bool zoom) {
  engine::ui::Button* button = engine::ui::Button::create(picture, picture, picture, TexType::PLIST);
  button->setName(name);
  if (textId > 0) {
    button->setTitleText(CMsgTxt::getMsgTxt(textId));
    button->setTitleFontName(kFont);
    button->setTitleFontSize(S(fontSize));
  }
  button->setPressedActionEnabled(zoom);
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectItemEvent(sender, type);
      });
  return button;
}

// A switch draws its picture as a sprite of its own, so that the choice not
// taken can be shown grey.
engine::ui::Button* SetLayer::switchButton(const std::string& name, int textId, float x, float y) {
  engine::ui::Button* button = makeButton("", name, textId, 36, false);
  engine::Sprite* picture = frameSprite(kSwitchPicture);
  // Adapting to the button's own texture has to be off before the size is set, so that the button
  // keeps the sprite's size as its touch area. The sprite then goes in at -1, behind the title.
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(picture->getContentSize());
  picture->setAnchorPoint(engine::Vec2(0, 0));
  button->addChild(picture, -1);
  button->setAnchorPoint(engine::Vec2(0, 0));
  button->setPosition(engine::Vec2(S(x), S(y)));
  m_pContent->addChild(button);
  return button;
}

// Builds the whole tree and puts the screen on the running scene itself. A missing placement makes
// it return false, so each key asked for below must exist in the UI configuration for the current
// RESOLUTION.
bool SetLayer::init() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  UIConfig* ui = UIConfig::getUIConfig();
  if (scene == nullptr || ui == nullptr || !Layer::init()) return false;
  m_sPlist = ui->getPlist("SetLayer", RESOLUTION);
  loadSheet(m_sPlist, "SetLayer");

  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Fits the design height to the visible height: 1080 visible over a design height of 1440 gives
  // 0.75. The test avoids dividing by zero.
  m_fScale = DEFAULT_RESOLUTION.height > 0 ? m_visibleSize.height / DEFAULT_RESOLUTION.height : 1.f;

  engine::Vec2 anchor, offset;
  engine::Size size;
  // Writes its result into the shared anchor, offset and size, so each placement must be used
  // before the next item() call. Size is asked for only with withSize.
  auto item = [&](const char* key, bool withSize) {
    const bool found = withSize ? ui->getUIInfo("SetLayer", RESOLUTION, key, anchor, offset, size)
                                : ui->getUIInfo("SetLayer", RESOLUTION, key, anchor, offset);
    if (!found) engine::log("SetLayer: no placement \"%s\"", key);
    return found;
  };

  if (!item("m_RootNode", true)) return false;
  m_pRootNode = engine::ui::Layout::create();
  m_pRootNode->setContentSize(size);
  m_pRootNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRootNode->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  // The scale reaches everything under the root node. The dark backdrop and the close button are
  // children of the layer itself and are not scaled by it.
  m_pRootNode->setScale(m_fScale);
  addChild(m_pRootNode);

  if (!item("sz_bg", false)) return false;
  m_pFrame = engine::Scale9Sprite::createWithSpriteFrameName("jzsd_bg.png",
                                                             ShareFunction::getSprite9Rect("jzsd_bg"));
  // An empty sprite stands in when the frame picture is missing, because the title, the content
  // panel and the tabs all need this node as their parent.
  if (m_pFrame == nullptr) m_pFrame = engine::Scale9Sprite::create();
  m_pFrame->setContentSize(engine::Size(S(2750), S(792)));
  m_pFrame->setAnchorPoint(engine::Vec2(0.5f, 0));
  // Only the y of the placement is used; the frame is centred across the root node.
  m_pFrame->setPosition(engine::Vec2(m_pRootNode->getContentSize().width / 2, offset.y));
  m_pRootNode->addChild(m_pFrame);
  // Each pair is the left x and the width of one strip along the frame's bottom edge, in design
  // units. The picture is stretched to that width: at a unit scale of 1, a picture 13 wide needs
  // 806 / 13 = 62.
  const float strips[][2] = {{0, 806}, {1319, 114}, {1945, 806}};
  for (const auto& strip : strips) {
    engine::Sprite* edge = frameSprite("jzsd_x.png");
    edge->setAnchorPoint(engine::Vec2(0, 0));
    const float w = edge->getContentSize().width;
    if (w > 0) edge->setScaleX(S(strip[1]) / w);
    edge->setPosition(engine::Vec2(S(strip[0]), S(-4)));
    m_pFrame->addChild(edge);
  }

  if (!item("close_btn", false)) return false;
  engine::ui::Button* close = makeButton("jzsd_gb_btn.png", "close_btn", 0, 0, true);
  // The offset is measured inwards from the top right corner of the visible area.
  close->setPosition(engine::Vec2(m_visibleSize.width - offset.x, m_visibleSize.height - offset.y));
  addChild(close, 100);

  if (!item("set_sp", false)) return false;
  engine::Sprite* title = frameSprite("sz_sz_wz.png");
  title->setAnchorPoint(anchor);
  title->setPosition(offset);
  m_pFrame->addChild(title);

  if (!item("sz_bgk", false)) return false;
  m_pContent = engine::ui::Layout::create();
  m_pContent->setBackGroundImageScale9Enabled(true);
  m_pContent->setBackGroundImage("sz_bgk.png", TexType::PLIST);
  m_pContent->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("sz_bgk"));
  m_pContent->setContentSize(engine::Size(S(1776), S(698)));
  m_pContent->setAnchorPoint(engine::Vec2(0, 0));
  m_pContent->setPosition(offset);
  m_pFrame->addChild(m_pContent);
  // Set by hand along with the first view, because switchState returns early for the type already
  // current. It must agree with the selected picture given to the sound tab below.
  m_eCurType = SET_TYPE_SOUND;
  createSoundSetView();

  if (!item("xy_btn", false)) return false;
  engine::ui::Button* user = makeButton(kSwitchPicture, "user_btn", 1163, 36, true);
  user->setAnchorPoint(engine::Vec2(0, 0));
  user->setPosition(offset);
  m_pFrame->addChild(user);
  engine::ui::Button* secret = makeButton(kSwitchPicture, "secret_btn", 1055, 36, true);
  secret->setAnchorPoint(engine::Vec2(0, 0));
  // Both buttons share one placement: the second starts 50 past the right edge of the first. With
  // x 100 and a width of 300 it stands at 450.
  secret->setPosition(engine::Vec2(offset.x + user->getContentSize().width + 50, offset.y));
  m_pFrame->addChild(secret);
  if (!item("exit_btn", false)) return false;
  engine::ui::Button* exit = makeButton(kSwitchPicture, "exit_btn", 1164, 36, true);
  exit->setAnchorPoint(engine::Vec2(0, 0));
  exit->setPosition(offset);
  m_pFrame->addChild(exit);

  // The tabs are centred in the two gaps between the edge strips: (806 + 1319) / 2 = 1062.5 and
  // (1433 + 1945) / 2 = 1689.
  m_pSoundTab = makeButton("sz_btn_s.png", "sound_btn", 1160, 45, false);
  m_pSoundTab->setPosition(engine::Vec2(S(1063), S(-75)));
  m_pFrame->addChild(m_pSoundTab);
  m_pGameTab = makeButton("sz_btn_n.png", "game_btn", 1165, 45, false);
  m_pGameTab->setPosition(engine::Vec2(S(1689), S(-75)));
  m_pFrame->addChild(m_pGameTab);

  // Nothing under the screen is touched while it is open.
  m_touch.attach(this, true);
  // Comes after the last check that can fail, so a half-built screen is never added to the scene.
  // The name set next is the one getSetLayer searches for.
  scene->addChild(this, LAYER_TAG_SCREEN_Z);
  setName("SetLayer");
  return true;
}

bool SetLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// The on/off switches act as soon as the finger goes down; the other buttons wait for a release on
// the button, so sliding off cancels them.
void SetLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  using T = engine::ui::Widget::TouchEventType;
  if (type == T::BEGAN) {
    if (name == "push_on_btn" || name == "push_off_btn") {
      setopenPush(name == "push_on_btn");
    } else if (name == "bgmon_btn" || name == "bgmoff_btn") {
      setBGMVolume(name == "bgmon_btn");
    } else if (name == "effecton_btn" || name == "effectoff_btn") {
      setEffectVolume(name == "effecton_btn");
    }
    return;
  }
  if (type != T::ENDED) return;
  if (name == "close_btn") {
    // Removal runs as an action, so the screen is not torn down inside the callback of its own
    // button. The destructor then saves.
    runAction(engine::RemoveSelf::create());
  } else if (name == "user_btn") {
    openAddress(1050);
  } else if (name == "secret_btn") {
    openAddress(1051);
  } else if (name == "exit_btn") {
    if (PlatformBridge* bridge = PlatformBridge::getInstance()) bridge->doSdkQuit(true);
  } else if (name == "sound_btn") {
    // The tabs are children of the frame, not of the content panel, so the rebuild does not remove
    // the button whose callback is still running.
    switchState(SET_TYPE_SOUND);
  } else if (name == "game_btn") {
    switchState(SET_TYPE_GAME);
  } else if (name == "sence_btn") {
    // The button's tag holds the state to go to, 1 to open and 0 to close; setMapState flips it
    // when the movement ends.
    setMapState(widget->getTag());
  } else if (name == "mapid_btn") {
    setMapSenece(widget->getTag());
    // The list folds up whether or not the chosen map was accepted.
    setMapState(0);
  }
}

// The address comes from the text table, so a text that is empty or holds something else is logged
// and not opened.
void SetLayer::openAddress(int textId) {
  const std::string url = CMsgTxt::getMsgTxt(textId);
  if (!isWebAddress(url)) {
    engine::log("SetLayer: text %d is no web address; not opened", textId);
    return;
  }
  if (engine::Application* app = engine::Application::getInstance()) app->openURL(url);
}

// Pressing the current tab changes nothing. Otherwise the type is stored, both tab pictures are
// swapped and the panel is rebuilt; the setters check this type, so it must match the view on
// show.
void SetLayer::switchState(SET_TYPE type) {
  if (type == m_eCurType) return;
  m_eCurType = type;
  m_pSoundTab->loadTextures(type == SET_TYPE_SOUND ? "sz_btn_s.png" : "sz_btn_n.png",
                            type == SET_TYPE_SOUND ? "sz_btn_s.png" : "sz_btn_n.png",
                            type == SET_TYPE_SOUND ? "sz_btn_s.png" : "sz_btn_n.png", TexType::PLIST);
  m_pGameTab->loadTextures(type == SET_TYPE_GAME ? "sz_btn_s.png" : "sz_btn_n.png",
                           type == SET_TYPE_GAME ? "sz_btn_s.png" : "sz_btn_n.png",
                           type == SET_TYPE_GAME ? "sz_btn_s.png" : "sz_btn_n.png", TexType::PLIST);
  if (type == SET_TYPE_SOUND)
    createSoundSetView();
  else
    createGameSetView();
}

// The button of the current choice plain, the other grey.
void SetLayer::showChoice(const char* onName, const char* offName, bool on) {
  // Both buttons must be direct children of the panel; if either is absent, as when the other tab
  // is shown, nothing is changed. With `on` false the off button turns plain and the on button
  // grey.
  auto* onButton = dynamic_cast<engine::ui::Button*>(m_pContent->getChildByName(onName));
  auto* offButton = dynamic_cast<engine::ui::Button*>(m_pContent->getChildByName(offName));
  if (onButton == nullptr || offButton == nullptr) return;
  ShareFunction::removeNodeGray(on ? onButton : offButton);
  ShareFunction::addNodeGray(on ? offButton : onButton);
}

// The panel is emptied first, and showChoice runs last because it finds the switches by name.
// Texts 250 and 251 label the two sides of every on/off pair, here and in the game view.
void SetLayer::createSoundSetView() {
  m_pContent->removeAllChildren();
  m_pContent->addChild(makeLabel(1160, 30, engine::Vec2(0.5f, 0.5f), engine::Vec2(S(358), S(668))));
  m_pContent->addChild(makeLabel(253, 30, engine::Vec2(0, 0.5f), engine::Vec2(S(295), S(450))));
  switchButton("bgmon_btn", 250, 518, 396);
  switchButton("bgmoff_btn", 251, 1084, 396);
  m_pContent->addChild(makeLabel(1162, 30, engine::Vec2(0, 0.5f), engine::Vec2(S(295), S(200))));
  switchButton("effecton_btn", 250, 518, 145);
  switchButton("effectoff_btn", 251, 1084, 145);
  showChoice("bgmon_btn", "bgmoff_btn", getBGMVolume());
  showChoice("effecton_btn", "effectoff_btn", getEffectVolume());
}

// Taking over the current map index below also sets what setMapSenece compares with, so picking
// the map already in use sends no request.
void SetLayer::createGameSetView() {
  m_pContent->removeAllChildren();
  // The game view shows the map in use; it is stored with the next save.
  if (m_gameSettings != nullptr) m_gameSettings->m_nMapSceneID = IPublicData::m_nMapIndex;
  m_pContent->addChild(makeLabel(1165, 30, engine::Vec2(0.5f, 0.5f), engine::Vec2(S(358), S(668))));
  m_pContent->addChild(makeLabel(1166, 30, engine::Vec2(0, 0.5f), engine::Vec2(S(295), S(530))));
  engine::Sprite* plate = frameSprite("sz_dtcj_bgk.png");
  plate->setName("map_name_bg");
  plate->setAnchorPoint(engine::Vec2(0, 0));
  plate->setPosition(engine::Vec2(S(519), S(484)));
  // Order 10 keeps the name plate above the map list, which is added at 5 and so covers the labels
  // and switches at 0.
  m_pContent->addChild(plate, 10);
  // Map names are the texts from 1200 plus the index, so map 2 shows text 1202. The list entries
  // and setMapSenece count the same way.
  engine::Label* mapName = engine::Label::createWithSystemFont(
      CMsgTxt::getMsgTxt(saturate::add(1200, IPublicData::m_nMapIndex)), kFont, S(36));
  mapName->setName("map_name");
  mapName->setPosition(
      engine::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
  plate->addChild(mapName);
  engine::ui::Button* listButton = makeButton("sz_dtcj_down_btn.png", "sence_btn", 0, 0, false);
  // The list starts folded, so the first press has to open it.
  listButton->setTag(1);
  listButton->setPosition(engine::Vec2(S(931), S(530)));
  m_pContent->addChild(listButton);
  createMapSenceList();
  m_pContent->addChild(makeLabel(1167, 30, engine::Vec2(0, 0.5f), engine::Vec2(S(295), S(334))));
  switchButton("hight_btn", 1169, 519, 280);
  switchButton("low_btn", 1170, 1085, 280)->setVisible(false);
  m_pContent->addChild(makeLabel(1168, 30, engine::Vec2(0, 0.5f), engine::Vec2(S(295), S(136))));
  switchButton("push_on_btn", 250, 519, 82);
  switchButton("push_off_btn", 251, 1085, 82);
  showChoice("push_on_btn", "push_off_btn", m_gameSettings == nullptr || m_gameSettings->m_bOpenPush);
}

// Builds the list folded: a vertical scale of 0 hides it, and the anchor on its top edge makes it
// unroll downwards from there when setMapState scales it to 1.
void SetLayer::createMapSenceList() {
  engine::ui::Layout* list = engine::ui::Layout::create();
  list->setName("map_bg");
  list->setBackGroundImage("sz_dtcj_bg.png", TexType::PLIST);
  list->setContentSize(engine::Size(S(362), S(712)));
  list->setClippingEnabled(true);
  // The open list lies over the switches below it, so it takes touches itself and those between
  // its entries do not reach them.
  list->setTouchEnabled(true);
  list->setAnchorPoint(engine::Vec2(0, 1));
  list->setPosition(engine::Vec2(S(519), S(579)));
  list->setScaleY(0);
  m_pContent->addChild(list, 5);
  // Scene 0 is never an entry; the list ends at the first scene without a name.
  for (int n = 1;; ++n) {
    const std::string text = CMsgTxt::getMsgTxt(1200 + n);
    if (text.empty()) break;
    engine::ui::Button* entry = makeButton(kSwitchPicture, "mapid_btn", 0, 0, false);
    entry->setTitleText(text);
    entry->setTitleFontName(kFont);
    entry->setTitleFontSize(S(36));
    entry->setAnchorPoint(engine::Vec2(0, 0));
    entry->setTag(n);
    entry->setPosition(engine::Vec2(S(-3), S(473 - 144 * n)));
    list->addChild(entry);
  }
}

// Unrolls the list for a nonzero `open` and folds it for 0, in 0.2 seconds. The button takes no
// touches until the closing callback runs, so a second press cannot start from a tag that is not
// flipped yet.
void SetLayer::setMapState(int open) {
  auto* button = dynamic_cast<engine::ui::Button*>(m_pContent->getChildByName("sence_btn"));
  engine::Node* list = m_pContent->getChildByName("map_bg");
  if (button == nullptr || list == nullptr) return;
  button->setTouchEnabled(false);
  list->stopAllActions();
  // A plain pointer is enough: button and list are siblings removed together, and the action goes
  // with the list.
  engine::ui::Button* held = button;
  list->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, 1.f, open != 0 ? 1.f : 0.f),
      engine::CallFunc::create([held, open] {
        held->setTouchEnabled(true);
        const char* picture = open != 0 ? "sz_dtcj_up_btn.png" : "sz_dtcj_down_btn.png";
        held->loadTextures(picture, picture, picture, TexType::PLIST);
        held->setTag(open != 0 ? 0 : 1);
      })));
}

void SetLayer::setMapSenece(int scene) {
  if (m_eCurType != SET_TYPE_GAME || m_gameSettings == nullptr) return;
  // Maps 1 and 2 are open to everyone; from 3 on the VIP level must be at least 5. Map 3 at level
  // 4 therefore only brings up the tip at the end.
  if (scene < 3 || IPublicData::m_nVipLv > 4) {
    if (engine::Node* plate = m_pContent->getChildByName("map_name_bg")) {
      if (auto* label = dynamic_cast<engine::Label*>(plate->getChildByName("map_name")))
        label->setString(CMsgTxt::getMsgTxt(saturate::add(1200, scene)));
    }
    if (scene == m_gameSettings->m_nMapSceneID) return;
    // The choice is stored at once, without waiting for a reply. IPublicData::m_nMapIndex is not
    // set here, and createGameSetView reads that value when it rebuilds the view.
    m_gameSettings->m_nMapSceneID = scene;
    auto request = baserequests::WithIdentity<msg::set_map_send>();
    request.set_map_index(scene);
    baserequests::Send(244, request);
    saveSettings();
    return;
  }
  if (CTipsLayer* tips = CTipsLayer::create()) {
    tips->setTitle(CMsgTxt::getMsgTxt(52));
    tips->setDesc(CMsgTxt::getMsgTxt(821));
  }
}

// Works only while the sound view is on show. The value is stored first, then the switches, the
// audio engine and the saved copy follow. Music is paused and not stopped, so turning it on again
// continues the same track.
void SetLayer::setBGMVolume(bool on) {
  if (m_eCurType != SET_TYPE_SOUND || m_gameSettings == nullptr) return;
  m_gameSettings->m_bBGMSoundVolume = on;
  if (m_pContent->getChildByName("bgmon_btn") == nullptr ||
      m_pContent->getChildByName("bgmoff_btn") == nullptr)
    return;
  showChoice("bgmon_btn", "bgmoff_btn", on);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (on)
    audio->resumeBackgroundMusic();
  else
    audio->pauseBackgroundMusic();
  saveSettings();
}

// Follows the same order as setBGMVolume, with the engine's effects in place of the music.
void SetLayer::setEffectVolume(bool on) {
  if (m_eCurType != SET_TYPE_SOUND || m_gameSettings == nullptr) return;
  m_gameSettings->m_bEffectSoundVolume = on;
  if (m_pContent->getChildByName("effecton_btn") == nullptr ||
      m_pContent->getChildByName("effectoff_btn") == nullptr)
    return;
  showChoice("effecton_btn", "effectoff_btn", on);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (on)
    audio->resumeAllEffects();
  else
    audio->pauseAllEffects();
  saveSettings();
}

// Belongs to the game view and is refused on the sound tab. The choice is saved before the
// platform is told, so it is kept even when there is no bridge.
void SetLayer::setopenPush(bool on) {
  if (m_eCurType != SET_TYPE_GAME || m_gameSettings == nullptr) return;
  m_gameSettings->m_bOpenPush = on;
  if (m_pContent->getChildByName("push_on_btn") == nullptr ||
      m_pContent->getChildByName("push_off_btn") == nullptr)
    return;
  showChoice("push_on_btn", "push_off_btn", on);
  saveSettings();
  if (PlatformBridge* bridge = PlatformBridge::getInstance()) bridge->doPushEnable(on);
}

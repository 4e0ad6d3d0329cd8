/*
 * Puts a short floating message, a numbered picture or a text, on the running scene and drops
 * requests that follow the last one too closely. Both createMsg() overloads check the scene and
 * the time window before they build anything, then hand their content node to show(). There the
 * shared time is stamped, the animation starts on the content and the prompt is attached to the
 * scene. The last step of the content's animation makes the prompt remove itself, and the content
 * goes with it.
 */
#include "widgets/CPromptMsg.h"

#include <new>

#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

int64_t CPromptMsg::m_lLastTime = 0;

bool CPromptMsg::windowOpen() {
  // Zero means that no prompt has been shown, so the first request passes whatever the clock
  // reads. With a last prompt at 10,000 ms, a request at 11,499 is refused and one at 11,500
  // passes.
  return m_lLastTime == 0 || engine::Clock::monotonicMs() - m_lLastTime > 1499;
}

CPromptMsg* CPromptMsg::createMsg(int n) {
  if (!engine::Director::getInstance()->getRunningScene() || !windowOpen()) return nullptr;
  // The prompt pictures' sheet, loaded once by the first prompt.
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  std::string sheet = ShareFunction::formatInt("ui/pzts@%d.plist", RESOLUTION);
  if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);
  std::string frame = ShareFunction::formatInt("pzts_%d.png", n);
  engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
  if (!picture) {
    engine::log("CPromptMsg: no picture %s", frame.c_str());
    return nullptr;
  }
  // Height alone sets the scale, which keeps the picture's proportions: a visible height of 960
  // over a design height of 640 gives 1.5. The test avoids a division by zero.
  if (DEFAULT_RESOLUTION.height > 0)
    picture->setScale(engine::Director::getInstance()->getVisibleSize().height /
                      DEFAULT_RESOLUTION.height);
  return show(picture);
}

CPromptMsg* CPromptMsg::createMsg(const std::string& text) {
  if (!engine::Director::getInstance()->getRunningScene() || !windowOpen()) return nullptr;
  float size = 45 * uiScale();
  engine::Label* label = engine::Label::createWithSystemFont(text, "", size);
  label->setColor(engine::Color3B::RED);
  return show(label);
}

CPromptMsg* CPromptMsg::show(engine::Node* content) {
  auto* prompt = new (std::nothrow) CPromptMsg();
  if (!prompt || !prompt->init()) {
    delete prompt;
    return nullptr;
  }
  prompt->autorelease();
  // The window starts only with a prompt that shows: one whose picture is
  // missing must not silence the prompts after it.
  m_lLastTime = engine::Clock::monotonicMs();
  engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  // The content outlives nothing but its prompt, so the raw pointer is safe
  // whenever the call runs.
  content->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::FadeOut::create(2.0f),
                            engine::MoveBy::create(2.0f, engine::Vec2(0, 25))),
      engine::CallFunc::create([prompt] { prompt->runAction(engine::RemoveSelf::create(true)); })));
  prompt->addChild(content);
  engine::Director::getInstance()->getRunningScene()->addChild(prompt, LAYER_TAG_PROMPT_Z);
  return prompt;
}

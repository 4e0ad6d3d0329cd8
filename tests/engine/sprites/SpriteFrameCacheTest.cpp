/*
 * Drives the sprite frame cache, the texture cache and the GL program cache against fixture
 * sheets, PNGs and shaders. The sheet tests add plists by name, look frames up, and remove the
 * sheets again, to pin down who supplies a shared name and how long a frame lives. All tests work
 * on process-wide singletons, so the fixture sets the search path before a test and resets the
 * engine after it. Where a log is captured, the number of lines is part of the contract: a failed
 * load logs once, and a normal load or a plain miss logs nothing.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/GLProgramCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class SheetCacheTest : public ::testing::Test {
 protected:
  // With "ui" as search path, a bare "sheet2.plist" resolves to GAME_FIXTURE_DIR/ui/sheet2.plist,
  // which is why the texture paths expected below contain "/ui/".
  void SetUp() override {
    FileUtils::getInstance()->setDefaultResourceRootPath(GAME_FIXTURE_DIR);
    FileUtils::getInstance()->setSearchPaths({"ui"});
    cache = SpriteFrameCache::getInstance();
  }
  // The first drain releases what the test left in the pool while the singletons still exist; the
  // second one takes what the reset itself puts there. FileUtils goes last, so the next SetUp
  // starts from a new instance.
  void TearDown() override {
    AutoreleasePool::getInstance().drain();
    EngineReset::runAll();
    AutoreleasePool::getInstance().drain();
    FileUtils::destroyInstance();
  }
  // Borrowed from the singleton and fetched again for each test; the fixture does not own it.
  SpriteFrameCache* cache = nullptr;
};

TEST_F(SheetCacheTest, AddsFramesWithTextureRelativeToPlist) {
  cache->addSpriteFramesWithFile("sheet2.plist");
  SpriteFrame* ok = cache->getSpriteFrameByName("btn_ok.png");
  ASSERT_NE(ok, nullptr);
  // The rect is the 120x48 area stored in the sheet, while the original size is 124x50, the
  // picture before trimming. The two must stay apart, because sprites take their size from the
  // original one.
  EXPECT_EQ(ok->getRect(), Rect(0, 0, 120, 48));
  EXPECT_EQ(ok->getOriginalSize(), Size(124, 50));
  EXPECT_EQ(ok->getOffset(), Vec2(1, -1));
  EXPECT_EQ(ok->getTexturePath(), std::string(GAME_FIXTURE_DIR) + "/ui/sheet.png");
  EXPECT_TRUE(cache->getSpriteFrameByName("btn_ok_down.png")->isRotated());

  // No textureFileName: the plist's own name with ".png"; aliases resolve.
  cache->addSpriteFramesWithFile("sheet3.plist");
  SpriteFrame* gold = cache->getSpriteFrameByName("icon_gold.png");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->getTexturePath(), std::string(GAME_FIXTURE_DIR) + "/ui/sheet3.png");
  // An alias gives the same SpriteFrame pointer, not a second frame with equal values.
  EXPECT_EQ(cache->getSpriteFrameByName("gold_alias.png"), gold);

  // An explicit texture is used as given.
  cache->addSpriteFramesWithFile("sheet1.plist", "other.png");
  EXPECT_EQ(cache->getSpriteFrameByName("b1.png")->getTexturePath(), "other.png");
}

TEST_F(SheetCacheTest, FirstSheetKeepsASharedName) {
  cache->addSpriteFramesWithFile("sheet2.plist");
  cache->addSpriteFramesWithFile("sheet3.plist");
  // Both sheets define shared.png. The rect at x = 130 belongs to the copy in sheet2, so it tells
  // which sheet won.
  EXPECT_EQ(cache->getSpriteFrameByName("shared.png")->getRect(), Rect(130, 0, 16, 16));
  // Unloading the second sheet does not take the first sheet's name.
  cache->removeSpriteFramesFromFile("sheet3.plist");
  ASSERT_NE(cache->getSpriteFrameByName("shared.png"), nullptr);
  // A frame that comes from sheet3 alone is gone, which proves that the removal took effect and
  // that shared.png did not survive merely because nothing was unloaded.
  EXPECT_EQ(cache->getSpriteFrameByName("icon_gold.png"), nullptr);
  cache->removeSpriteFramesFromFile("sheet2.plist");
  EXPECT_EQ(cache->getSpriteFrameByName("shared.png"), nullptr);
}

TEST_F(SheetCacheTest, ANameLeavingWithItsSheetPassesToALaterSheetStillLoaded) {
  cache->addSpriteFramesWithFile("sheet2.plist");
  cache->addSpriteFramesWithFile("sheet3.plist");
  // Confirms that sheet2 supplies the name at the start; without this the handover below would
  // prove nothing.
  ASSERT_EQ(cache->getSpriteFrameByName("shared.png")->getRect(), Rect(130, 0, 16, 16));
  // The first supplier goes while the later one stays: the later one's frame.
  cache->removeSpriteFramesFromFile("sheet2.plist");
  SpriteFrame* passed = cache->getSpriteFrameByName("shared.png");
  ASSERT_NE(passed, nullptr);
  // The texture path identifies the supplier: it now points at sheet3.png, although sheet3 was
  // added while the name was already taken.
  EXPECT_EQ(passed->getTexturePath(), std::string(GAME_FIXTURE_DIR) + "/ui/sheet3.png");
  EXPECT_EQ(cache->getSpriteFrameByName("btn_ok.png"), nullptr);
  // Now the later sheet's own: it leaves with it.
  cache->removeSpriteFramesFromFile("sheet3.plist");
  EXPECT_EQ(cache->getSpriteFrameByName("shared.png"), nullptr);
}

TEST_F(SheetCacheTest, UseCountsAcrossScreens) {
  testsupport::LogCapture logs;
  cache->addSpriteFramesWithFile("sheet2.plist");
  SpriteFrame* first = cache->getSpriteFrameByName("btn_ok.png");
  cache->addSpriteFramesWithFile("ui/sheet2.plist");  // same file: counted, not re-read
  EXPECT_EQ(cache->getSpriteFrameByName("btn_ok.png"), first);
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet2.plist"));

  // The two adds used different spellings of one file, so the count stands at 2. This removal
  // takes it to 1, and the sheet stays loaded with the same frame objects.
  cache->removeSpriteFramesFromFile("sheet2.plist");
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet2.plist"));
  EXPECT_EQ(cache->getSpriteFrameByName("btn_ok.png"), first);

  // A sprite still holding the frame keeps it alive after the last removal.
  first->retain();
  // The count goes from 1 to 0 and the cache lets go of its frames. The retain above has to come
  // first, or reading the rect through the old pointer below would touch a freed object.
  cache->removeSpriteFramesFromFile("sheet2.plist");
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet2.plist"));
  EXPECT_EQ(cache->getSpriteFrameByName("btn_ok.png"), nullptr);
  EXPECT_EQ(first->getRect().size, Size(120, 48));
  first->release();

  // Further removals do nothing; a new add reads the file again.
  cache->removeSpriteFramesFromFile("sheet2.plist");
  // One add is enough to bring the frames back, so the surplus removal before it did not push the
  // count below zero.
  cache->addSpriteFramesWithFile("sheet2.plist");
  EXPECT_NE(cache->getSpriteFrameByName("btn_ok.png"), nullptr);
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SheetCacheTest, MissingOrBadSheetsAddNothingAndLogOnce) {
  testsupport::LogCapture logs;
  cache->addSpriteFramesWithFile("nope.plist");
  cache->addSpriteFramesWithFile("truncated.plist");
  cache->addSpriteFramesWithFile("bad_frames.plist");
  // A sheet that fails leaves no frames behind, not even a part of them.
  EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("truncated.plist"));
  // Three failed sheets give three lines. The ASSERT also guards the index used on the next line.
  ASSERT_EQ(logs.lines().size(), 3u);
  EXPECT_EQ(logs.lines()[0], "sprite frames: cannot find nope.plist");
  EXPECT_EQ(logs.count("truncated.plist"), 1u);
}

TEST_F(SheetCacheTest, LookupsByHandAndPermissiveMode) {
  testsupport::LogCapture logs;
  // Outside permissive mode a miss is silent: the caller gets null and decides what to do.
  EXPECT_EQ(cache->getSpriteFrameByName("missing.png"), nullptr);
  EXPECT_TRUE(logs.lines().empty());
  cache->addSpriteFrame(SpriteFrame::create("t.png", Rect(1, 2, 3, 4)), "hand.png");
  // No original size was passed to create(), so the frame takes the size of its rect, 3 by 4.
  EXPECT_EQ(cache->getSpriteFrameByName("hand.png")->getOriginalSize(), Size(3, 4));
  cache->removeSpriteFrameByName("hand.png");
  EXPECT_EQ(cache->getSpriteFrameByName("hand.png"), nullptr);

  // From here on a miss returns a synthetic 10x10 frame and its name is recorded.
  cache->setPermissive(true);
  SpriteFrame* synthetic = cache->getSpriteFrameByName("ghost.png");
  ASSERT_NE(synthetic, nullptr);
  EXPECT_EQ(synthetic->getOriginalSize(), Size(10, 10));
  // Only ghost.png is listed. The misses on missing.png and hand.png came before permissive mode
  // was switched on and were not recorded.
  ASSERT_EQ(cache->getMissedNames().size(), 1u);
  EXPECT_EQ(cache->getMissedNames()[0], "ghost.png");
}

TEST_F(SheetCacheTest, TexturesFromPngHeaders) {
  testsupport::LogCapture logs;
  TextureCache* textures = TextureCache::getInstance();
  Texture2D* t = textures->addImage("btn_normal.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getContentSize(), Size(100, 40));
  // Both spellings lead to one file and therefore to one texture object; a second load would give
  // another pointer.
  EXPECT_EQ(textures->addImage("ui/btn_normal.png"), t);
  EXPECT_EQ(textures->getTextureForKey("btn_normal.png"), t);
  EXPECT_TRUE(t->isAntiAlias());
  t->setAliasTexParameters();
  EXPECT_FALSE(t->isAntiAlias());

  t->retain();  // a sprite holding it
  // The cache drops its reference here, and the retain above is what keeps the texture readable
  // afterwards.
  textures->removeTextureForKey("btn_normal.png");
  EXPECT_EQ(textures->getTextureForKey("btn_normal.png"), nullptr);
  EXPECT_EQ(t->getPixelsWide(), 100);
  t->release();

  EXPECT_EQ(textures->addImage("missing.png"), nullptr);
  EXPECT_EQ(textures->addImage("not_a_png.png"), nullptr);
  ASSERT_EQ(logs.lines().size(), 2u);
  EXPECT_EQ(logs.lines()[0], "texture: cannot find missing.png");
  EXPECT_EQ(logs.count("not_a_png.png"), 1u);
}

TEST_F(SheetCacheTest, ProgramsRecordSourcesAndBindings) {
  testsupport::LogCapture logs;
  // The files lie under shaders/, so the bare names are not found. The failed pair logs one line,
  // not one for each file.
  EXPECT_EQ(GLProgram::createWithFilenames("gray.vsh", "gray.fsh"), nullptr);
  EXPECT_EQ(logs.lines().size(), 1u);
  GLProgram* standard = GLProgramCache::getInstance()->getGLProgram(
      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  ASSERT_NE(standard, nullptr);
  EXPECT_TRUE(standard->isLinked());
  // The cached standard program comes already linked and with its attributes bound, so a caller
  // can ask for locations straight away.
  EXPECT_EQ(standard->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD), 2);
  EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("nope"), nullptr);

  GLProgram* gray = GLProgram::createWithFilenames("shaders/gray.vsh", "shaders/gray.fsh");
  ASSERT_NE(gray, nullptr);
  gray->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
  // Binding an attribute does not link the program. In GL a binding takes effect at the next link,
  // so the order is bind first, then link().
  EXPECT_FALSE(gray->isLinked());
  EXPECT_TRUE(gray->link());
  // The program remembers the names as they were passed in, not the full paths they resolved to.
  EXPECT_EQ(gray->getVertexShaderName(), "shaders/gray.vsh");
  EXPECT_EQ(gray->getFragmentShaderName(), "shaders/gray.fsh");
  EXPECT_EQ(gray->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION), 0);
}

}  // namespace

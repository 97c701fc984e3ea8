/*
 * Exercises the TextRegistry singleton. A value set before its key is defined survives define, and
 * bindFixedText keeps an object's property in step with a key. beginUpdate and endUpdate fold
 * several setText calls into one textsChanged. A group key hands its values to its members in
 * order, and resetToDefaults drops keys that were only set and restores every default.
 */
#include "lang/textbinding.h"
#include "lang/textregistry.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace tamrix;

TEST(TextRegistry, DefaultsReplacementsAndBindingsFollowLanguageChanges)
{
    TextRegistry &reg = TextRegistry::instance();
    // The registry is shared by all tests, so it starts from the defaults.
    reg.resetToDefaults();
    // A value loaded before its window declares the key is kept.
    reg.setText(QStringLiteral("T1->Late->Caption"), QStringLiteral("Later"));
    reg.define(QStringLiteral("T1->Late->Caption"), QStringLiteral("Spät"));
    EXPECT_EQ(reg.text(QStringLiteral("T1->Late->Caption")), QStringLiteral("Later"));
    EXPECT_EQ(reg.defaultText(QStringLiteral("T1->Late->Caption")), QStringLiteral("Spät"));

    auto obj = std::make_unique<QObject>();
    bindFixedText(obj.get(), "objectName", QStringLiteral("T1->Button->Caption"), QStringLiteral("Öffnen"));
    // The binding writes the default text into the property at once.
    EXPECT_EQ(obj->objectName(), QStringLiteral("Öffnen"));

    int refreshes = 0;
    QObject::connect(&reg, &TextRegistry::textsChanged, obj.get(), [&] { ++refreshes; });
    reg.beginUpdate();
    reg.setText(QStringLiteral("T1->Button->Caption"), QStringLiteral("Open"));
    reg.setText(QStringLiteral("T1->Other->Caption"), QStringLiteral("x"));
    // Inside an update no textsChanged is emitted; endUpdate emits it once.
    EXPECT_EQ(refreshes, 0);
    reg.endUpdate();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(obj->objectName(), QStringLiteral("Open"));

    // Group keys relabel their members in order; surplus values are ignored.
    reg.define(QStringLiteral("T1->A->Caption"), QStringLiteral("a"));
    reg.define(QStringLiteral("T1->B->Caption"), QStringLiteral("b"));
    reg.defineGroup(QStringLiteral("T1Group"), {QStringLiteral("T1->A->Caption"), QStringLiteral("T1->B->Caption")});
    reg.setGroupTexts(QStringLiteral("T1Group"), {QStringLiteral("A2"), QStringLiteral("B2"), QStringLiteral("C2")});
    EXPECT_EQ(reg.text(QStringLiteral("T1->B->Caption")), QStringLiteral("B2"));

    reg.resetToDefaults();
    EXPECT_EQ(obj->objectName(), QStringLiteral("Öffnen"));
    // Keys that were only set, never defined, do not survive a reset.
    EXPECT_FALSE(reg.contains(QStringLiteral("T1->Other->Caption")));
    obj.reset(); // the binding ends with its object
    // The bound object is gone, so this setText must not reach it. The final reset leaves the
    // registry at its defaults.
    reg.setText(QStringLiteral("T1->Button->Caption"), QStringLiteral("again"));
    reg.resetToDefaults();
}

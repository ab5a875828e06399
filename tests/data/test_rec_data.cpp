/*
 * Tests the record data helpers: mapping a tag number to the name of an action item class, copying
 * TRecItem and TRecData through Assign, and the bit test BitOf. Assign(nullptr) on an item must
 * reset only the case keys and step fields, keeping rights, display name and memo.
 * TRecData::Assign must drop the target's items, add separate copies of the source's, and carry
 * over the mode fields and Tag.
 */
#include <gtest/gtest.h>

#include "data/rec_data.h"

namespace {

TEST(RecData, TagsNameTheirActionClasses) {
    const struct {
        int Tag;
        const char* Class;
    } cases[] = {{201, "TInSheetItemType"}, {202, "TPrnSheetItemType"}, {205, "TPrnSheetItemType"},
                 {208, "TImpDocItemType"},  {203, "TMapItemType"},      {204, "TGlobeMapItemType"},
                 {621, "TTransItemType"},   {647, "TTransItemType"},    {815, "TTransItemType"},
                 {816, "TActItemType"},     {619, "TActItemType"},      {850, "TArchiveItemType"},
                 {260, "TRelRecItemType"},  {823, "TMeetingItemType"},  {0, "TActItemType"},
                 {-1, "TActItemType"}};
    // Tags 0 and -1 also yield TActItemType, as do 816 and 619.
    for (const auto& c : cases)
        EXPECT_EQ(ActItemClassName(c.Tag), c.Class) << c.Tag;
}

TEST(RecData, AssigningNothingResetsTheCaseKeysOnly) {
    TRecItem item;
    item.RecID = 7;
    item.BizID = 101;
    item.ProcBizID = 101;
    item.Rights = kAllRights;
    item.DispName = "案卷.mdb";
    item.ActName = "受理";
    item.TransMemo = "备注";
    // Keys return to 0 or -1, StepNum to 0 and PartCount to 1, and ActName is cleared, while
    // Rights, DispName and TransMemo keep their values.
    item.Assign(nullptr);
    EXPECT_EQ(item.RecID, 0);
    EXPECT_EQ(item.BizID, -1);
    EXPECT_EQ(item.ProcBizID, -1);
    EXPECT_EQ(item.ActInstID, -1);
    EXPECT_EQ(item.ActDefID, -1);
    EXPECT_EQ(item.StepNum, 0);
    EXPECT_EQ(item.PartCount, 1);
    EXPECT_TRUE(item.ActName.isEmpty());
    EXPECT_EQ(item.Rights, kAllRights);
    EXPECT_EQ(item.DispName, "案卷.mdb");
    EXPECT_EQ(item.TransMemo, "备注");
}

TEST(RecData, AssignReplacesItemsAndCopiesModes) {
    TRecData source;
    source.UserID = 1;
    source.RecMode = 1;
    source.RecMode2 = 3;
    source.Tag = 9;
    source.AddItem(5)->DispName = "甲.mdb";
    source.AddItem(6)->BizID = 102;
    TRecData copy;
    // Assign drops this item, so RecID 99 is no longer found afterwards.
    copy.AddItem(99);
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->DispName, "甲.mdb");
    EXPECT_EQ(copy.Items(1)->BizID, 102);
    EXPECT_EQ(copy.IndexOfRecID(6), 1);
    EXPECT_EQ(copy.IndexOfRecID(99), -1);
    EXPECT_EQ(copy.RecMode, 1);
    EXPECT_EQ(copy.RecMode2, 3);
    EXPECT_EQ(copy.Tag, 9);
    // The copied items are new objects, not the source's pointers.
    EXPECT_NE(copy.Items(0), source.Items(0));
}

TEST(RecData, BitOfCountsFromOne) {
    const struct {
        int N;
        quint64 Value;
        int Bit;
    } cases[] = {{1, 1, 1},     {2, 1, 0},      {2, 2, 1},     {12, 4095, 1},
                 {13, 4095, 0}, {64, ~0ull, 1}, {0, ~0ull, 0}, {65, ~0ull, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BitOf(c.N, c.Value), c.Bit) << c.N << " " << c.Value;
}

}  // namespace

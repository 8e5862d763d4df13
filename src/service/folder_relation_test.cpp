/*
 * Checks the three relations, and that /srv/docs and /srv/docs2, which share a prefix, have none.
 */
#include "service/folder_relation.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(FolderRelation, SameAroundInsideOrApart) {
  EXPECT_EQ(folderRelation("/srv/docs", "/srv/docs"), "the same folder /srv/docs");
  EXPECT_EQ(folderRelation("/srv/docs", "/srv"), "the folder /srv around it");
  EXPECT_EQ(folderRelation("/srv/docs", "/"), "the folder / around it");
  EXPECT_EQ(folderRelation("/srv/docs", "/srv/docs/a b"), "the folder /srv/docs/a b inside it");
  // A common prefix without a slash after it gives no relation, in either direction.
  EXPECT_EQ(folderRelation("/srv/docs", "/srv/docs2"), std::nullopt);
  EXPECT_EQ(folderRelation("/srv/docs2", "/srv/docs"), std::nullopt);
}

}  // namespace brindle::fileserver

/*
 * Checks document serving, the content policy and the test for own addresses. The fixture
 * compresses two small documents with the real Brotli encoder, so serving them runs the real
 * decoder and must give back the original text. The policy and address tests need no fixture and
 * compare plain strings.
 */
#include "storage/documents.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcut {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // The encoder reads size as the room available and replaces it with the number of bytes written,
  // which is why out is cut to it afterwards.
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

class Documents : public ::testing::Test {
 protected:
  // The order of these members matters: each is initialised from those above it. documents_ points
  // into the compressed vectors and set_ views documents_, so none of them may change or move
  // while set_ is in use.
  const std::string index_ = "<!doctype html><title>Quillcut</title>";
  // At 100014 bytes this is longer than the decoder's 65536-byte chunk, so expanding it takes more
  // than one pass and shows that the chunks are joined properly.
  const std::string script_ = std::string(100000, 'x') + "console.log(1)";
  const std::vector<unsigned char> index_bytes_ = compress(index_);
  const std::vector<unsigned char> script_bytes_ = compress(script_);
  const std::vector<EmbeddedDocument> documents_ = {
      {"/index.html", "text/html; charset=utf-8", index_bytes_.data(), index_bytes_.size()},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8", script_bytes_.data(), script_bytes_.size()},
  };
  const DocumentSet set_{documents_, "'sha256-abc='"};
};

TEST_F(Documents, ServesByPathAndFallsBackToTheStartDocument) {
  // The first two paths match exactly; the other three are unknown and must yield the start
  // document, even one that looks like a script.
  const struct {
    const char* path;
    const std::string& body;
    const char* type;
  } cases[] = {
      {"/index.html", index_, "text/html; charset=utf-8"},
      {"/assets/index-abc.js", script_, "text/javascript; charset=utf-8"},
      {"/", index_, "text/html; charset=utf-8"},
      {"/assets/missing.js", index_, "text/html; charset=utf-8"},
      {"/editor/deep/link", index_, "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto served = serve_document(set_, c.path);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(served->body, c.body);
    EXPECT_EQ(served->content_type, c.type);
  }
}

TEST_F(Documents, ReportsDamagedOrMissingDocuments) {
  // Without its last two bytes the stream never reaches its end, so the decoder asks for more
  // input.
  const std::vector<unsigned char> truncated(index_bytes_.begin(), index_bytes_.end() - 2);
  const std::vector<EmbeddedDocument> damaged = {{"/index.html", "text/html", truncated.data(), truncated.size()}};
  EXPECT_EQ(serve_document({damaged, ""}, "/index.html").error(), "Failed to expand document: truncated data");

  // Only the script is left, so both the lookup of "/x" and the fallback fail. The copied entry
  // still points at the fixture's bytes.
  const std::vector<EmbeddedDocument> headless = {documents_[1]};
  EXPECT_EQ(serve_document({headless, ""}, "/x").error(), "Failed to serve /x: no start document");
}

TEST(ContentPolicy, AdmitsOnlyTheProgramAndTheService) {
  EXPECT_EQ(content_policy("'sha256-abc='", "http://127.0.0.1:8123"),
            "default-src 'self'; connect-src 'self' http://127.0.0.1:8123; media-src 'self' http://127.0.0.1:8123; "
            "script-src 'self' 'sha256-abc='; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:");
  // The semicolon straight after 'self' proves that an empty argument adds nothing to the
  // directive.
  EXPECT_NE(content_policy("", "http://127.0.0.1:8123").find("script-src 'self';"), std::string::npos);
  EXPECT_NE(content_policy("", "").find("connect-src 'self'; media-src 'self';"), std::string::npos);
}

TEST(OwnDocument, TellsTheProgramsDocumentsFromLookAlikes) {
  EXPECT_TRUE(is_own_document("quillcut://app/index.html"));
  EXPECT_TRUE(is_own_document("quillcut://app/"));
  // Here and in the next case the host merely begins with "app", so a prefix compared without its
  // slash would wrongly accept both.
  EXPECT_FALSE(is_own_document("quillcut://app.example.com/index.html"));
  EXPECT_FALSE(is_own_document("quillcut://apps/index.html"));
  EXPECT_FALSE(is_own_document("http://127.0.0.1:8123/"));
  EXPECT_FALSE(is_own_document("about:blank"));
}

}  // namespace
}  // namespace quillcut

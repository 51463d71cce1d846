/*
 * Pins down how request bodies are built, signed and encoded, mostly with fixed expected values.
 * The early tests take the parts one by one: digest, Base64 in two forms, timestamp rounding,
 * parameter ordering, percent encoding and character picking. Later ones check them combined,
 * where Encrypt stamps the fields, signs the sorted parameters and encodes the result as the body.
 * The last test covers reading the settings from JSON. Both sides of a connection must agree on
 * these bytes, so a changed expectation means a changed wire format.
 */
#include "src/signing/RequestEncryption.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/signing/PercentEncoding.h"

namespace orvella {
namespace {

TEST(RequestEncryptionTest, Md5MatchesRfc1321Vectors) {
    EXPECT_EQ(RequestEncryption::GetMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(RequestEncryption::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(RequestEncryption::GetMD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // UTF-8 bytes, not code points.
    EXPECT_EQ(RequestEncryption::GetMD5("\xe4\xb8\xad"), RequestEncryption::GetMD5("中"));
}

TEST(RequestEncryptionTest, StandardBase64MatchesRfc4648AndRejectsGarbage) {
    // The one- to six-byte inputs go through every padding length, and the last pair produces the
    // two characters that the URL-safe form replaces.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(RequestEncryption::ToBase64String(plain), encoded) << plain;
        EXPECT_EQ(RequestEncryption::DecodeBase64String(encoded), plain) << encoded;
    }
    // In order: no padding, too little padding, a single data character (6 bits, less than a
    // byte), a character outside the alphabet, padding in front, data after padding, and a line
    // break. Failure is reported as an empty string, which is also the result for empty input, so
    // the return value alone cannot tell them apart.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg==", "Zm\n9v"}) {
        EXPECT_EQ(RequestEncryption::DecodeBase64String(bad), "") << bad;
    }
}

TEST(RequestEncryptionTest, CustomBase64IsUrlSafeUnpaddedAndRotated) {
    SigningSettings settings;
    // Rotation moves this many leading characters to the end. "foobar" is "Zm9vYmFy" in standard
    // Base64; moving "Zm9" gives "vYmFyZm9".
    settings.rotation = 3;
    RequestEncryption enc(settings);
    // "\xfb\xff\xfe" is "+//+" in standard Base64; "\xfb\xff" is "+/8=".
    EXPECT_EQ(enc.customBase64Encode("\xfb\xff\xfe"), "--__");
    EXPECT_EQ(enc.customBase64Encode("\xfb\xff"), "-_8");  // three characters: rotation is a no-op
    EXPECT_EQ(enc.customBase64Encode("foobar"), "vYmFyZm9");

    // The last text is built with an explicit length because it starts with a NUL byte, which
    // would otherwise end it.
    for (const std::string& text :
         {std::string("a"), std::string("ab"), std::string("abcd"),
          std::string("key=va lue&k2=中文"), std::string("\0\1\xff", 3)}) {
        const std::string encoded = enc.customBase64Encode(text);
        EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos) << encoded;
        // "a" encodes to only two characters, and the decoder returns an empty string for input
        // shorter than the rotation, so the round trip is checked from three characters up.
        if (encoded.size() >= 3) {
            EXPECT_EQ(enc.customBase64Decode(encoded), text);
        }
    }
    EXPECT_EQ(enc.customBase64Decode(""), "");
    EXPECT_EQ(enc.customBase64Decode("ab"), "");        // shorter than the rotation
    EXPECT_EQ(enc.customBase64Decode("Zm9v+mFy"), "");  // standard alphabet is not accepted
    // Five characters leave one over after a group of four, and its 6 bits cannot fill a byte.
    EXPECT_EQ(enc.customBase64Decode("Zm9vY"), "");     // impossible length
}

TEST(RequestEncryptionTest, TimestampRoundsToNearestSecondHalvesToEven) {
    // Input is in nanoseconds and output in milliseconds, always a whole second. An exact half
    // goes to the even second, so 10.5 s gives 10,000 and 11.5 s gives 12,000.
    constexpr std::int64_t S = 1'000'000'000;
    EXPECT_EQ(RequestEncryption::RoundToSecondMs(10 * S + 499'999'999), 10'000);
    EXPECT_EQ(RequestEncryption::RoundToSecondMs(10 * S + 500'000'000), 10'000);  // even stays
    EXPECT_EQ(RequestEncryption::RoundToSecondMs(11 * S + 500'000'000), 12'000);  // odd goes up
    EXPECT_EQ(RequestEncryption::RoundToSecondMs(10 * S + 500'000'001), 11'000);
    EXPECT_EQ(RequestEncryption::getTimeStamp() % 1000, 0);
}

TEST(RequestEncryptionTest, ParamSrcSortsKeysByCharacterCode) {
    // The keys are listed in reverse of the expected order, so the output cannot come from
    // insertion order. Upper case sorts by its code, which puts deviceId before deviceModel
    // because "I" precedes "M".
    FieldMap fields{{"w-appId", "1"},     {"token", "2"},    {"timestamp", "3"}, {"ssig", "4"},
                    {"deviceModel", "5"}, {"deviceId", "6"}, {"code", "7"},      {"appId", "8"}};
    EXPECT_EQ(RequestEncryption::getParamSrc(fields),
              "appId=8&code=7&deviceId=6&deviceModel=5&ssig=4&timestamp=3&token=2&w-appId=1");
    EXPECT_EQ(RequestEncryption::getParamSrc({}), "");
}

TEST(RequestEncryptionTest, PercentEncodingCoversSpacesChineseAndReserved) {
    EXPECT_EQ(PercentEncode("a b"), "a%20b");
    EXPECT_EQ(PercentEncode("中"), "%E4%B8%AD");
    EXPECT_EQ(PercentEncode("A-z.0_9~"), "A-z.0_9~");
    EXPECT_EQ(PercentEncode("&=+/%'"), "%26%3D%2B%2F%25%27");
    // Hex digits are accepted in either case, and "+" stays a plus sign instead of becoming a
    // space as it would in form decoding.
    EXPECT_EQ(PercentDecode("%E4%b8%AD+x"), std::optional<std::string>("中+x"));
    EXPECT_FALSE(PercentDecode("%E"));
    EXPECT_FALSE(PercentDecode("%G0"));
    EXPECT_FALSE(PercentDecode("ab%"));
}

TEST(RequestEncryptionTest, PickFollowsTableOrderWithRepeats) {
    SigningSettings settings;
    // Each table entry is a position in the input: 31 gives "v", the two zeros give "0" twice, and
    // 10 gives "a". Positions up to 31 fit the 32 hex characters of an MD5 digest; a shorter input
    // such as "short" yields an empty string.
    settings.pickTable = {31, 0, 0, 5, 10, 15, 20, 25};
    RequestEncryption enc(settings);
    EXPECT_EQ(enc.Pick("0123456789abcdefghijklmnopqrstuv"), "v005afkp");
    EXPECT_EQ(enc.Pick("short"), "");
}

TEST(RequestEncryptionTest, SignatureFollowsTheTwoStepDigest) {
    RequestEncryption enc;
    const std::string& salt = enc.Settings().salt;
    const std::string ts = "1766457600000";
    // First step: eight characters picked from the digest of salt and timestamp form a key. The
    // second step hashes the parameters, that key, the salt and the timestamp in this order, and
    // picks again.
    const std::string k = enc.Pick(RequestEncryption::GetMD5(salt + ts));
    const std::string sign = enc.getSign("a=1&b=2", ts);
    EXPECT_EQ(sign.size(), 8u);
    EXPECT_EQ(sign, enc.Pick(RequestEncryption::GetMD5("a=1&b=2" + k + salt + ts)));
    // Golden value computed apart from this code (Python hashlib) with the demo constants.
    EXPECT_EQ(sign, "a93f79b1");
    // One second's difference in the timestamp is enough to change the signature, even with the
    // same parameters.
    EXPECT_NE(enc.getSign("a=1&b=2", "1766457601000"), sign);
}

TEST(RequestEncryptionTest, EncryptAddsFieldsSignsEncodedValuesAndResendsAfresh) {
    RequestEncryption enc;
    // The stale app id and the zero timestamp must be overwritten. Encrypt works on the caller's
    // map, so the new values can be read back from fields.
    FieldMap fields{{"nickName", "小 明"}, {"w-appId", "stale"}, {"timestamp", "0"}};
    const std::string body = enc.Encrypt(fields, 1766457600000);
    EXPECT_EQ(fields.at("w-appId"), enc.Settings().wAppId);
    EXPECT_EQ(fields.at("timestamp"), "1766457600000");
    EXPECT_EQ(enc.timeStamp, "1766457600000");
    ASSERT_EQ(body.rfind("a=", 0), 0u);
    // The search starts at 2 to skip the "=" of the "a=" prefix.
    EXPECT_EQ(body.find_first_of("+/=", 2), std::string::npos);

    // The signature covers the percent-encoded values and is computed before ssig joins the
    // parameters. In the final text ssig takes its sorted place between nickName and timestamp.
    const std::string unsignedSrc =
        "nickName=%E5%B0%8F%20%E6%98%8E&timestamp=1766457600000&w-appId=" + enc.Settings().wAppId;
    const std::string sign = enc.getSign(unsignedSrc, "1766457600000");
    EXPECT_EQ(enc.Decrypt(body.substr(2)),
              "nickName=%E5%B0%8F%20%E6%98%8E&ssig=" + sign +
                  "&timestamp=1766457600000&w-appId=" + enc.Settings().wAppId);

    // The map has already been through one call. A later time must give a new timestamp and body,
    // and repeating that time must give the same body, so nothing left by an earlier call may leak
    // into the signature.
    const std::string resend = enc.Encrypt(fields, 1766457605000);
    EXPECT_EQ(fields.at("timestamp"), "1766457605000");
    EXPECT_NE(resend, body);
    EXPECT_EQ(enc.Encrypt(fields, 1766457605000), resend);  // same second, same body
}

TEST(SigningSettingsTest, ReadsJsonAndRefusesBadShapesWithoutEchoingTheSalt) {
    const auto ok = SigningSettingsFromJson(nlohmann::json::parse(
        R"({"wAppId":"1234567890123456","salt":"ABCDEFGHIJKLMNOP","pickTable":[0,1,2,3,4,5,6,31],"rotation":5})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->wAppId, "1234567890123456");
    EXPECT_EQ(ok->pickTable[7], 31);
    EXPECT_EQ(ok->rotation, 5);
    EXPECT_TRUE(SigningSettingsFromJson(nlohmann::json::object()));  // demo defaults

    // An empty object is accepted, so each object here is refused for the one setting it holds.
    // The number has the same digits as the valid id but the wrong type, and 32 is one past the
    // last position in a 32-character digest.
    const char* bad[] = {
        R"({"wAppId":"12345"})",
        R"({"wAppId":1234567890123456})",
        R"({"salt":"short-secret"})",
        R"({"salt":"has space in it!!"})",
        R"({"pickTable":[0,1,2]})",
        R"({"pickTable":[0,1,2,3,4,5,6,32]})",
        R"({"pickTable":[0,1,2,3,4,5,6,"7"]})",
        R"({"rotation":-1})",
        R"([1,2])",
    };
    for (const char* text : bad) {
        // A fresh string for each case, so that the non-empty check cannot pass on an earlier
        // message.
        std::string error;
        EXPECT_FALSE(SigningSettingsFromJson(nlohmann::json::parse(text), &error)) << text;
        EXPECT_FALSE(error.empty());
        // Guards against the refused salt being copied into the error text, from where it could
        // reach a log.
        EXPECT_EQ(error.find("short-secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvella

/*
 * Signs form bodies with RequestEncryption, passes them to DecodeSignedRequest and compares the
 * status and fields that come back. Good bodies come from SignedBody with one fixed timestamp.
 * Many bad ones are raw text, or the decrypted text of a good body with a small change, encoded
 * again without a new signature. The last test goes the other way and decrypts an encoded reply.
 */
#include "src/signing/SignedRequest.h"

#include <gtest/gtest.h>

namespace orvella {
namespace {

constexpr std::int64_t TS = 1766457600000;

// Signs with the settings of signer, so an object with another salt or app id gives a well-formed
// body that enc must refuse.
std::string SignedBody(const RequestEncryption& signer, FieldMap fields) {
    RequestEncryption copy(signer.Settings());
    return copy.Encrypt(fields, TS);
}

TEST(SignedRequestTest, RoundTripGivesTheCallersFieldsDecoded) {
    RequestEncryption enc;
    const auto request = DecodeSignedRequest(
        enc, SignedBody(enc, {{"deviceId", "dev 1"}, {"nickName", "小明&=%"}, {"empty", ""}}));
    ASSERT_EQ(request.status, SignedRequestStatus::Ok) << SignedRequestStatusName(request.status);
    EXPECT_EQ(request.fields.at("deviceId"), "dev 1");
    EXPECT_EQ(request.fields.at("nickName"), "小明&=%");
    EXPECT_EQ(request.fields.at("empty"), "");
    EXPECT_EQ(request.fields.at("w-appId"), enc.wAppId());
    // The signature is taken out of the map and returned apart, while w-appId stays in it.
    EXPECT_EQ(request.fields.count("ssig"), 0u);
    EXPECT_EQ(request.timestampMs, TS);
    EXPECT_EQ(request.signature.size(), 8u);
}

TEST(SignedRequestTest, FormBodyMayCarryOtherFieldsAndFormEscapes) {
    RequestEncryption enc;
    const std::string body = SignedBody(enc, {{"x", "1"}});
    EXPECT_EQ(DecodeSignedRequest(enc, "z=1&" + body + "&y=").status, SignedRequestStatus::Ok);
    // body already starts with a=, so joining it to itself gives two a fields, and neither is
    // picked.
    EXPECT_EQ(DecodeSignedRequest(enc, body + "&" + body).status, SignedRequestStatus::NotEncoded);
}

TEST(SignedRequestTest, RefusesEachKindOfBadRequest) {
    RequestEncryption enc;
    SigningSettings otherSalt;
    otherSalt.salt = "ZZZZZZZZZZZZZZZZ";
    SigningSettings otherApp;
    otherApp.wAppId = "1111111111111111";
    const std::string good = SignedBody(enc, {{"token", "t"}});

    auto encodeRaw = [&](const std::string& paramSrc) {
        return "a=" + enc.customBase64Encode(paramSrc);
    };
    const std::string src = enc.Decrypt(good.substr(2));
    std::string badTs = src;
    // Skips the 10 characters of "timestamp=" and turns 1766457600000 into x126457600000. The old
    // ssig stays, yet BadTimestamp is expected, so the timestamp must be judged before the
    // signature.
    badTs.replace(badTs.find("timestamp=") + 10, 3, "x12");
    std::string badSig = src;
    const std::size_t sigAt = badSig.find("ssig=") + 5;
    // Picks a digit that differs from the present one, so the signature is sure to change.
    badSig[sigAt] = badSig[sigAt] == '0' ? '1' : '0';

    // The row that cuts the last character of src expects WrongAppId: the text ends in the w-appId
    // value, which is compared before the signature.
    const std::pair<std::string, SignedRequestStatus> cases[] = {
        {"", SignedRequestStatus::NotEncoded},
        {"b=abc", SignedRequestStatus::NotEncoded},
        {"a=", SignedRequestStatus::NotEncoded},
        {"a=%%%", SignedRequestStatus::NotEncoded},
        {"a=not base64!", SignedRequestStatus::NotEncoded},
        {encodeRaw("novalue"), SignedRequestStatus::Malformed},
        {encodeRaw("=x&a=1"), SignedRequestStatus::Malformed},
        {encodeRaw("a=1&a=2"), SignedRequestStatus::Malformed},
        {encodeRaw("a=1&timestamp=1"), SignedRequestStatus::MissingSignature},
        {SignedBody(RequestEncryption(otherApp), {{"token", "t"}}),
         SignedRequestStatus::WrongAppId},
        {SignedBody(RequestEncryption(otherSalt), {{"token", "t"}}),
         SignedRequestStatus::WrongSignature},
        {encodeRaw(badTs), SignedRequestStatus::BadTimestamp},
        {encodeRaw(badSig), SignedRequestStatus::WrongSignature},
        {encodeRaw(src + "&extra=1"), SignedRequestStatus::WrongSignature},
        {encodeRaw(src.substr(0, src.size() - 1)), SignedRequestStatus::WrongAppId},
    };
    for (const auto& [body, expected] : cases) {
        const auto result = DecodeSignedRequest(enc, body);
        EXPECT_EQ(result.status, expected)
            << body << " -> " << SignedRequestStatusName(result.status);
        // A refused request must hand out no fields, so a caller that forgets the status finds
        // nothing to use.
        if (result.status != SignedRequestStatus::Ok) {
            EXPECT_TRUE(result.fields.empty());
        }
    }
}

TEST(SignedRequestTest, ReplyEncodingIsWhatTheClientDecrypts) {
    RequestEncryption enc;
    const std::string json = R"({"code":"1000","desc":"成功","data":{"token":"abc"}})";
    const std::string reply = EncodeReply(enc, json);
    EXPECT_EQ(reply.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(enc.Decrypt(reply), json);
}

}  // namespace
}  // namespace orvella

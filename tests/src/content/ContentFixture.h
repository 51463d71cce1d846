#pragma once
// A temporary bundle folder with helpers to write bundles into it, a ResourceManager on it, and a
// capture of the log.

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "src/content/ResourceManager.h"
#include "tools/bundle-writer/BundleWriter.h"
#include "tools/bundle-writer/ManifestWriter.h"

namespace orvella::testing {

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test and process id keep runs at the same time out of each other's folder.
        _root = std::filesystem::temp_directory_path() /
                (std::string("orvella_content_") + info->test_suite_name() + "_" + info->name() +
                 "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
        _resources.SetLocalRoot(_root.string());
        _resources.SetStreamingAssetsRoot((_root / "streaming").string());
        _sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(_log);
        engine::Log::AddSink(_sink);
    }
    void TearDown() override {
        // The sink writes into _log, so it has to leave the logger before the fixture is
        // destroyed.
        engine::Log::RemoveSink(_sink);
        _resources.UnloadAll();
        std::filesystem::remove_all(_root);
    }

    // Writes bundle file <root>/<file> holding text assets.
    void WriteBundle(const std::string& file, const std::map<std::string, std::string>& texts,
                     const std::filesystem::path& folder = {}) {
        BundleWriter w(file);
        for (const auto& [name, text] : texts) ASSERT_TRUE(w.AddText(name, text, nullptr));
        std::string err;
        ASSERT_TRUE(w.WriteFile(((folder.empty() ? _root : folder) / file).string(), &err)) << err;
    }
    void WriteManifest(const BundleDependencies& deps) {
        ASSERT_TRUE(WriteBytesToFile((_root / "StreamingAssets").string(),
                                     BuildManifestBundle(deps), nullptr));
    }
    // Delivers finished reads until no load is pending. The reads run on the loader's workers,
    // so the wait is bounded by the wall clock (a busy machine may take long), not by a count.
    void RunUntilIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (_resources.HasPendingLoads() && std::chrono::steady_clock::now() < end) {
            _resources.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        _resources.Update();
        ASSERT_FALSE(_resources.HasPendingLoads());
    }
    std::string Log() const { return _log.str(); }

    std::filesystem::path _root;
    ResourceManager _resources{2};
    std::ostringstream _log;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> _sink;
};

}  // namespace orvella::testing

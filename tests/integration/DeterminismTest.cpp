// The shipped store is deterministic: two runs with the same seed and the same input (the
// bot's, which reads only the game) give byte-identical state dumps and the same progress.
#include <gtest/gtest.h>

#include <sstream>

#include "IntegrationUtil.h"

using namespace integration;

TEST(Determinism, TwoBotRunsWithTheSameSeedGiveByteIdenticalDumps) {
    TempDir t;
    std::string dumps[2], outs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        const Result r = RunFarmstore("--headless --autoplay --seconds 200 --seed 9 --fresh --save-dir " +
                                          (t / ("save" + n)) + " --state-out " + (t / ("dump" + n + ".json")),
                                      t);
        ASSERT_EQ(r.code, 0) << r.err;
        dumps[i] = Slurp(t / ("dump" + n + ".json"));
        // Everything but the lines that name this run's save and its real time.
        std::stringstream ss(r.out);
        for (std::string l; std::getline(ss, l);)
            if (l.rfind("  save ", 0) != 0 && l.rfind("speed: ", 0) != 0) outs[i] += l + "\n";
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the two dumps differ";
    EXPECT_EQ(outs[0], outs[1]);
    // The run did something: customers came and paid.
    const Json d = Json::parse(dumps[0]);
    EXPECT_GT(d["stats"]["customersExited"].get<int>(), 0);
    EXPECT_EQ(d["seed"], 9);

    // Another seed plays another game.
    const Result other = RunFarmstore("--headless --autoplay --seconds 200 --seed 10 --fresh --save-dir " +
                                          (t / "save2") + " --state-out " + (t / "dump2.json"),
                                      t);
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_NE(Slurp(t / "dump2.json"), dumps[0]);
}

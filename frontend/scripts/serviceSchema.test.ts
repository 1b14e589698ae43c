import { readFileSync } from "node:fs";
import { expect, it } from "vitest";
import { SCHEMA_MODULE, serviceSchemaText } from "./service-schema.mjs";

it("the committed service types are the ones the service's current schema produces", async () => {
  const committed = readFileSync(SCHEMA_MODULE, "utf8");
  expect(committed, "the service's schema changed: run node scripts/service-schema.mjs").toBe(await serviceSchemaText());
}, 60_000);

import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { ZONE_KIND_TABLE } from "../src/core/zoneKinds";
import { SCHEMA_MODULE, serviceOpenApi, serviceSchemaText } from "./service-schema.mjs";

const schema = serviceOpenApi();

it("the committed service types are the ones the service's current schema produces", async () => {
  const committed = readFileSync(SCHEMA_MODULE, "utf8");
  expect(committed, "the service's schema changed: run node scripts/service-schema.mjs").toBe(await serviceSchemaText(schema));
}, 60_000);

describe("zone values", () => {
  const components = schema.components.schemas;
  const valued = ZONE_KIND_TABLE.flatMap((row) => (row.value && row.exportList ? [[row.kind, row.value, row.exportList] as const] : []));

  it.each(valued)("a %s zone is kept within the bounds the export request holds its number to", (_, value, list) => {
    const zone = components[components.ExportRequest.properties[list].items.$ref.split("/").pop()];
    const { minimum, maximum } = zone.properties[value.exportName];
    expect(value.bounds).toEqual({ minimum, maximum });
    // The inputs offer no value the store would not keep.
    expect([value.min >= minimum, value.max <= maximum, value.initial >= minimum, value.initial <= maximum]).toEqual([true, true, true, true]);
  });
});

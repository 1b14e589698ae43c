import type { SilenceRange, SilenceTrimSettings } from "./documentModel";
import { tightenSeconds } from "./pauseTightening";
import { applyTrimPass } from "./silenceTrim";
import type { StoreContext } from "./storeContext";
import { wordCutRange, type SoundLevels } from "./wordCut";
import { zoneKind, zonesOf, type TimeRange, type ZoneKind, type ZoneLists } from "./zoneKinds";
import { clamp, isValidZoneSpan, removeById, updateById, without } from "./zones";

/** Cut, mute, gain and speed ranges, the global gain, and silence trim groups. */
export function zoneOperations(ctx: StoreContext) {
  /** The zone guard: finite times from 0, at least the minimum long, inside the media. */
  const guarded = (start: number, end: number) => isValidZoneSpan(start, end, ctx.get().duration);

  const zones = (kind: ZoneKind): TimeRange[] => zonesOf(ctx.get(), kind);
  const set = (kind: ZoneKind, list: TimeRange[]) => ctx.update({ [zoneKind(kind).list]: list } as Partial<ZoneLists>);
  const change = (kind: ZoneKind, id: string, edit: (zone: TimeRange) => TimeRange) =>
    set(kind, updateById(zones(kind), id, edit));

  /**
   * The field and kept number of a kind's value; null when the value is not a number, which
   * would reach the project file as null. Kinds without a value take none.
   */
  const valueFields = (kind: ZoneKind, value: number | undefined): Record<string, number> | null => {
    const valueField = zoneKind(kind).value;
    if (!valueField) return {};
    const { minimum, maximum } = valueField.bounds;
    return value !== undefined && Number.isFinite(value) ? { [valueField.field]: clamp(value, minimum, maximum) } : null;
  };

  /**
   * Adds a zone through the zone guard, with a new id of its kind. `value` is what its kind
   * carries (a gain's dB, a speed's factor); cuts and mutes take none.
   */
  const addZone = (kind: ZoneKind, start: number, end: number, value?: number): void => {
    const fields = valueFields(kind, value);
    if (fields && guarded(start, end)) set(kind, [...zones(kind), { id: ctx.ids.zoneId(kind), start, end, ...fields }]);
  };

  /** Deletes words first..last (valid indices, first ≤ last) as one cut, one undo step. */
  const deleteWordRange = (first: number, last: number): void => {
    const { words, waveform } = ctx.get();
    const { start, end } = wordCutRange(words, first, last, { tightenPausesSeconds: tightenSeconds(ctx.settings), levels: waveform });
    addZone("cut", start, end);
  };

  return {
    addZone,
    /** Moves a zone's bounds; the values are not checked (the timeline keeps them sound). */
    updateZoneBounds(kind: ZoneKind, id: string, start: number, end: number): void {
      change(kind, id, (zone) => ({ ...zone, start, end }));
    },
    /** Sets the number a gain or speed zone carries, kept as its kind keeps it. */
    setZoneValue(kind: ZoneKind, id: string, value: number): void {
      const fields = valueFields(kind, value);
      if (fields && Object.keys(fields).length > 0) change(kind, id, (zone) => ({ ...zone, ...fields }));
    },
    removeZone(kind: ZoneKind, id: string): void {
      set(kind, removeById(zones(kind), id));
    },

    /** The whole output's gain, within the range the gain inputs offer; a non-number sets 0. */
    setGlobalGainDb(gainDb: number): void {
      const { min, max } = zoneKind("gain").value;
      ctx.update({ globalGainDb: Number.isFinite(gainDb) ? clamp(gainDb, min, max) : 0 });
    },

    /** Cuts the selected words as one range, then clears the selection even if the cut was refused. */
    deleteSelectedWords(): void {
      const { selectedWordIndices } = ctx.get();
      if (selectedWordIndices.length === 0) return;
      const sorted = [...selectedWordIndices].sort((a, b) => a - b);
      deleteWordRange(sorted[0], sorted[sorted.length - 1]);
      ctx.update({ selectedWordIndices: [] });
    },

    deleteWordRange,

    /** Keeps the open media's sound levels for placing joints; not part of the document. */
    setWaveform(waveform: SoundLevels | null): void {
      ctx.update({ waveform });
    },

    /**
     * Applies a silence pass as one update, so one undo reverts it. With the id of an
     * existing group the pass replaces that group's cuts; otherwise it makes a new group.
     */
    applySilenceTrimGroup(
      groupId: string | undefined,
      sourceRanges: SilenceRange[],
      settings: SilenceTrimSettings,
    ): { groupId: string; appliedCount: number } {
      const result = applyTrimPass(ctx.get(), { groupId, sourceRanges, settings }, new Date(ctx.now()).toISOString(), {
        groupId: () => ctx.ids.groupId(),
        cutId: () => ctx.ids.zoneId("cut"),
      });
      ctx.update({ cutRanges: result.cutRanges, silenceTrimGroups: result.silenceTrimGroups });
      return { groupId: result.groupId, appliedCount: result.appliedCount };
    },

    /** Removes a group and exactly the cuts it made, in one update. */
    removeSilenceTrimGroup(groupId: string): void {
      const { cutRanges, silenceTrimGroups } = ctx.get();
      ctx.update({
        cutRanges: without(cutRanges, (cut) => cut.trimGroupId === groupId),
        silenceTrimGroups: removeById(silenceTrimGroups, groupId),
      });
    },
  };
}

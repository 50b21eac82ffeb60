// MoneyPayment: how a payer standing on a money tile or an upgrade zone pays. It pays one
// unit per step with a pause that shrinks as units land, and is polled every 0.5 s while it
// moves. Only one payment or poll is ever pending, so a quick exit and re-entry cannot start
// a second chain that would pay twice as fast and past the price.
//
// The two stations keep the state under the same member names (isUnlockerInRange,
// _currentUnlocker, _isUnlockerGivingMoney, _editedMoneyCallDelay, takeMoneyCallDelay,
// currentPrice, moneyModel, tweenSettingsValue, _pending) and a UnitLanded() of their own,
// and befriend MoneyPayment<Station>.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

template <class Station>
struct MoneyPayment {
    /// The payer on the object behind a trigger contact, or null.
    static Interfaces::IUnlocker* PayerOn(engine::Transform* other) {
        return Interfaces::RoleOn<Interfaces::IUnlocker>(other);
    }

    /// A payer stepped on: a new visit, starting with the first pause.
    static void Enter(Station& s, Interfaces::IUnlocker* payer) {
        s.isUnlockerInRange = true;
        s._currentUnlocker = payer;
        s._editedMoneyCallDelay = s.takeMoneyCallDelay;
        TakeMoney(s);
    }

    /// The visit's payer stepped off: nothing more is taken.
    static void Exit(Station& s, engine::Transform* other) {
        if (!s.isUnlockerInRange) return;
        Interfaces::IUnlocker* payer = PayerOn(other);
        if (!payer || payer != s._currentUnlocker.Get()) return;
        Leave(s);
    }

    /// The visit is over, however it ended: no payer, and no poll or payment pending.
    static void Leave(Station& s) {
        s.isUnlockerInRange = false;
        s._currentUnlocker = nullptr;
        s._isUnlockerGivingMoney = false;
        Cancel(s);
    }

    /// Decides the next step: wait while the payer moves, else pay after the pause.
    static void TakeMoney(Station& s) {
        if (!s.isUnlockerInRange) {
            s._isUnlockerGivingMoney = false;
            return;
        }
        Interfaces::IUnlocker* payer = s._currentUnlocker.Get();
        if (!payer) {  // the payer was destroyed while standing here: as good as gone
            s.isUnlockerInRange = false;
            s._isUnlockerGivingMoney = false;
            return;
        }
        if (!payer->CanUnlock() && !s._isUnlockerGivingMoney) {
            Schedule(s, 0.5, false);
            return;
        }
        if (!payer->HasMoney() || s.currentPrice == 0) return;
        s._isUnlockerGivingMoney = true;
        Schedule(s, s._editedMoneyCallDelay, true);
    }

    static void PayOneUnit(Station& s) {
        if (!s.isUnlockerInRange) {
            s._isUnlockerGivingMoney = false;
            return;
        }
        Interfaces::IUnlocker* payer = s._currentUnlocker.Get();
        // Checked again at the moment of paying: money may have gone elsewhere since the
        // payment was scheduled, and nobody may pay below zero or past the price.
        if (!payer || !payer->HasMoney() || s.currentPrice <= 0) return;
        payer->TakeMoney(1);
        --s.currentPrice;
        engine::Transform* from = payer->GetMyTransform();
        engine::Ref<Station> self = &s;
        Unlocker::MoneyFlight(s, s.moneyModel, s.tweenSettingsValue, from ? *from : s.transform(), s.transform(),
                              [self] {
                                  if (Station* station = self.Get()) station->UnitLanded();
                              });
    }

    static void Schedule(Station& s, double seconds, bool withPayment) {
        Cancel(s);
        Station* station = &s;
        s._pending = s.world().DelayedCall(
            seconds,
            [station, withPayment] {
                station->_pending = {};
                if (withPayment) PayOneUnit(*station);
                TakeMoney(*station);
            },
            station);
    }

    static void Cancel(Station& s) {
        if (s._pending) s.world().routines().Cancel(s._pending);
        s._pending = {};
    }
};

}  // namespace farm::_01_Scripts::Gameplay
